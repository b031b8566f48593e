/*
 * Feeds effect text to ParseEffectFile and checks either the EffectDescription it fills or the
 * messages it leaves in the error string. The first test walks through every kind of section in
 * one good file, the next collects mistakes with the line each is reported at, and the third
 * covers line ends, blanks and letter case. These work on strings in memory; the last test alone
 * reads a real effect from the source tree, found through an environment variable. No graphics
 * device is involved.
 */
#include "Platform/EffectFile.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace
{
    using namespace Platform;

    TEST(EffectFile, SectionsProgramsSamplersAndTechniques)
    {
        const std::string text =
            "// header comment\n"
            "\n"
            "@common\n"
            "uniform float fTime;\n"
            "@vertex VS\n"
            "void main() { gl_Position = vec4(fTime); }\n"
            "@fragment FS\n"
            "out vec4 oColor0;\n"
            "void main() { oColor0 = vec4(1.0); }\n"
            "@sampler sDiffuse\n"
            "    texture tDiffuse   // the colour target\n"
            "    MinFilter linear\n"
            "    AddressU Clamp\n"
            "@sampler sStage\n"
            "    stage 2\n"
            "@technique Static\n"
            "    vertex VS\n"
            "    fragment FS\n"
            "    ZWriteEnable false\n"
            "    DestBlend InvSrcAlpha\n"
            "    CullMode ccw\n"
            "@technique PostProcess\n"
            "    fragment FS\n";
        EffectDescription d;
        std::string errors;
        ASSERT_TRUE(ParseEffectFile(text, "a.fx", d, errors)) << errors;

        ASSERT_EQ(d.common.size(), 1u);
        // The section line itself is left out of the text, and the line end is kept.
        EXPECT_EQ(d.common[0].text, "uniform float fTime;\n");
        EXPECT_EQ(d.common[0].firstLine, 4);
        const EffectProgram* fs = d.FindProgram("FS", EffectProgram::Stage::Fragment);
        ASSERT_NE(fs, nullptr);
        EXPECT_EQ(fs->source.firstLine, 8);
        // A program is looked up by name and stage together, so a fragment program's name finds
        // nothing among the vertex programs.
        EXPECT_EQ(d.FindProgram("FS", EffectProgram::Stage::Vertex), nullptr);

        ASSERT_EQ(d.samplers.size(), 2u);
        // The comment after the name on that line is cut off, along with the blanks before it.
        EXPECT_EQ(d.samplers[0].texture, "tDiffuse");
        // A sampler names either a texture or a stage; -1 says that no stage was given.
        EXPECT_EQ(d.samplers[0].stage, -1);
        ASSERT_EQ(d.samplers[0].states.size(), 2u);
        // States keep the order of the file, and their values match in any case: `linear` and
        // `Clamp` are both understood.
        EXPECT_EQ(d.samplers[0].states[0], std::make_pair(D3DSAMP_MINFILTER, DWORD(D3DTEXF_LINEAR)));
        EXPECT_EQ(d.samplers[0].states[1], std::make_pair(D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_CLAMP)));
        EXPECT_EQ(d.samplers[1].stage, 2);

        ASSERT_EQ(d.techniques.size(), 2u);
        const EffectTechnique& t = d.techniques[0];
        EXPECT_EQ(t.vertex, "VS");
        EXPECT_EQ(t.fragment, "FS");
        // The `vertex` and `fragment` lines choose programs and are not counted as states, so five
        // lines give three states.
        ASSERT_EQ(t.states.size(), 3u);
        EXPECT_EQ(t.states[0], std::make_pair(D3DRS_ZWRITEENABLE, DWORD(FALSE)));
        EXPECT_EQ(t.states[1], std::make_pair(D3DRS_DESTBLEND, DWORD(D3DBLEND_INVSRCALPHA)));
        EXPECT_EQ(t.states[2], std::make_pair(D3DRS_CULLMODE, DWORD(D3DCULL_CCW)));
        // A technique may do without a vertex program; a missing fragment program is an error, as
        // the next test shows.
        EXPECT_TRUE(d.techniques[1].vertex.empty());
    }

    TEST(EffectFile, MistakesAreReportedWithFileAndLine)
    {
        struct Case
        {
            const char* text;
            const char* message;
        };
        const Case cases[] = {
            {"stray text\n@fragment F\n@technique T\n fragment F\n", "x.fx:1: text outside any section"},
            {"@fragment F\n@technique T\n fragment F\n Cullmode sideways\n", "x.fx:4: bad value \"sideways\" for Cullmode"},
            {"@fragment F\n@technique T\n fragment F\n Shininess 4\n", "x.fx:4: unknown render state \"Shininess\""},
            {"@fragment F\n@technique T\n fragment G\n", "x.fx:2: the technique \"T\" names the unknown fragment program \"G\""},
            {"@fragment F\n@technique T\n vertex V\n fragment F\n", "unknown vertex program \"V\""},
            {"@fragment F\n@technique T\n", "x.fx:2: the technique \"T\" names no fragment program"},
            {"@fragment F\n@sampler s\n MinFilter Linear\n@technique T\n fragment F\n", "x.fx:2: the sampler \"s\" needs exactly one"},
            {"@fragment F\n@sampler s\n stage 9\n@technique T\n fragment F\n", "x.fx:3: the stage must be 0 to 7"},
            {"@fragment F\n@fragment F\n@technique T\n fragment F\n", "x.fx:2: the fragment program \"F\" is defined twice"},
            {"@fragment F\n@pass P\n@technique T\n fragment F\n", "x.fx:2: bad section line"},
            {"@fragment F\n", "the file defines no technique"},
        };
        for (const Case& c : cases)
        {
            EffectDescription d;
            std::string errors;
            EXPECT_FALSE(ParseEffectFile(c.text, "x.fx", d, errors)) << c.text;
            // Searches for the message as a part of the errors, so other text around it does not
            // matter.
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        }
    }

    TEST(EffectFile, LinesAndWordsAreSplitAsWritten)
    {
        // Windows line ends, tabs, a comment straight after a word, a value in capitals and a
        // last line without its end.
        const std::string text = "@fragment F\r\n  keep  \t\r\n@technique T\r\n\tfragment\tF// the only one\r\n ZWRITEENABLE True";
        EffectDescription d;
        std::string errors;
        ASSERT_TRUE(ParseEffectFile(text, "x.fx", d, errors)) << errors;
        ASSERT_EQ(d.programs.size(), 1u);
        // Only the carriage return is removed from program text; the blanks and the tab before it
        // stay.
        EXPECT_EQ(d.programs[0].source.text, "  keep  \t\n");
        ASSERT_EQ(d.techniques.size(), 1u);
        EXPECT_EQ(d.techniques[0].fragment, "F");
        ASSERT_EQ(d.techniques[0].states.size(), 1u);
        EXPECT_EQ(d.techniques[0].states[0], std::make_pair(D3DRS_ZWRITEENABLE, DWORD(TRUE)));

        // Empty and blank lines count toward the line numbers of the errors.
        errors.clear();
        // The bad line is the fourth, after an empty line with a Windows end, an empty one and one
        // of blanks. The message quotes it without the blank at its end but with both blanks
        // between `x` and `y`.
        EXPECT_FALSE(ParseEffectFile("\r\n\n \t\n@bogus x  y \n", "x.fx", d, errors));
        EXPECT_NE(errors.find("x.fx:4: bad section line \"@bogus x  y\""), std::string::npos) << errors;
    }

    TEST(EffectFile, TheTestEffectReads)
    {
        const char* root = std::getenv("THISTLEWICK_SOURCE_DIR");
        // Must stop the test here, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(root, nullptr);
        std::ifstream in(std::string(root) + "/content/Shaders/test.fx");
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        EffectDescription d;
        std::string errors;
        EXPECT_TRUE(ParseEffectFile(text.str(), "test.fx", d, errors)) << errors;
        // A lower bound, so techniques can be added to the effect without touching this test.
        EXPECT_GE(d.techniques.size(), 5u);
    }
}
