/*
 * Turns the text of an effect file into an EffectDescription, and turns the names of render and
 * sampler states and their values into Direct3D numbers through fixed lower-case tables.
 * ParseEffectFile goes through the text once, line by line: a line starting with @ opens a
 * section, and the lines after it are either gathered as GLSL text or split into a name and a
 * value. Checks that need the whole file, such as whether a technique's programs exist, come after
 * that pass. Mistakes do not stop the parse; they collect in the error text, and the result is
 * true only if this call added none.
 */
#include "Platform/EffectFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace Platform
{
    namespace
    {
        // One row of a name table: a spelling and the Direct3D number it stands for, widened to
        // DWORD so that one lookup serves all the enums.
        struct Named
        {
            const char* name;
            DWORD value;
        };

        // The parse works on views into the file's text: a file of thousands of lines would
        // otherwise copy every line and word into strings of its own, several times over.
        using std::string_view;

        // The cast matters: isspace is undefined for negative values, which a plain char can hold
        // for bytes above 127, such as UTF-8 text in a comment.
        bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

        std::string Lower(string_view s)
        {
            std::string lower(s);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return lower;
        }

        // The tables' names are lower case.
        bool SameIgnoringCase(string_view name, const char* lower)
        {
            // Equal lengths are needed before the loop, which indexes both strings with one
            // counter. They also rule out prefixes: "less" does not match "lessequal".
            if (name.size() != std::strlen(lower))
                return false;
            for (std::size_t i = 0; i < name.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(lower[i]))
                    return false;
            return true;
        }

        // Linear search, first match wins. out is written only on a match, so callers may pass an
        // uninitialised variable and must read it only after true.
        bool Lookup(const Named* table, std::size_t count, string_view name, DWORD& out)
        {
            for (std::size_t i = 0; i < count; ++i)
                if (SameIgnoringCase(name, table[i].name))
                {
                    out = table[i].value;
                    return true;
                }
            return false;
        }

        // Base 0 lets the prefix choose the notation: "15" and "0xF" both give 15, while "010" is
        // octal and gives 8.
        bool Number(const std::string& text, DWORD& out)
        {
            if (text.empty())
                return false;
            char* end = nullptr;
            const unsigned long value = std::strtoul(text.c_str(), &end, 0);
            // A character left over after the digits, as in "12px", refuses the whole value. The
            // upper limit matters where unsigned long has 64 bits, since the cast below would
            // otherwise drop the high half.
            if (*end != 0 || value > 0xFFFFFFFFul)
                return false;
            out = static_cast<DWORD>(value);
            return true;
        }

        // Accepts just these four spellings, in any case. The count passed to Lookup must follow
        // the size of the table.
        bool Bool(string_view text, DWORD& out)
        {
            static const Named names[] = {{"true", 1}, {"false", 0}, {"1", 1}, {"0", 0}};
            return Lookup(names, 4, text, out);
        }

        // The render states a technique may set. A state added here also needs a case in
        // RenderStateValueFromName, or its name is recognised while every value for it is refused.
        const Named kRenderStates[] = {
            {"zenable", D3DRS_ZENABLE}, {"zwriteenable", D3DRS_ZWRITEENABLE}, {"zfunc", D3DRS_ZFUNC},
            {"alphablendenable", D3DRS_ALPHABLENDENABLE}, {"srcblend", D3DRS_SRCBLEND},
            {"destblend", D3DRS_DESTBLEND}, {"blendop", D3DRS_BLENDOP}, {"cullmode", D3DRS_CULLMODE},
            {"fillmode", D3DRS_FILLMODE}, {"alphatestenable", D3DRS_ALPHATESTENABLE},
            {"alpharef", D3DRS_ALPHAREF}, {"alphafunc", D3DRS_ALPHAFUNC},
            {"colorwriteenable", D3DRS_COLORWRITEENABLE}, {"lighting", D3DRS_LIGHTING},
        };
        // Shared by the depth test and the alpha test, which take the same comparison functions.
        const Named kCompare[] = {
            {"never", D3DCMP_NEVER}, {"less", D3DCMP_LESS}, {"equal", D3DCMP_EQUAL},
            {"lessequal", D3DCMP_LESSEQUAL}, {"greater", D3DCMP_GREATER}, {"notequal", D3DCMP_NOTEQUAL},
            {"greaterequal", D3DCMP_GREATEREQUAL}, {"always", D3DCMP_ALWAYS},
        };
        const Named kBlend[] = {
            {"zero", D3DBLEND_ZERO}, {"one", D3DBLEND_ONE}, {"srccolor", D3DBLEND_SRCCOLOR},
            {"invsrccolor", D3DBLEND_INVSRCCOLOR}, {"srcalpha", D3DBLEND_SRCALPHA},
            {"invsrcalpha", D3DBLEND_INVSRCALPHA}, {"destalpha", D3DBLEND_DESTALPHA},
            {"invdestalpha", D3DBLEND_INVDESTALPHA}, {"destcolor", D3DBLEND_DESTCOLOR},
            {"invdestcolor", D3DBLEND_INVDESTCOLOR}, {"srcalphasat", D3DBLEND_SRCALPHASAT},
        };
        const Named kBlendOp[] = {
            {"add", D3DBLENDOP_ADD}, {"subtract", D3DBLENDOP_SUBTRACT}, {"revsubtract", D3DBLENDOP_REVSUBTRACT},
            {"min", D3DBLENDOP_MIN}, {"max", D3DBLENDOP_MAX},
        };
        const Named kCull[] = {{"none", D3DCULL_NONE}, {"cw", D3DCULL_CW}, {"ccw", D3DCULL_CCW}};
        const Named kFill[] = {{"point", D3DFILL_POINT}, {"wireframe", D3DFILL_WIREFRAME}, {"solid", D3DFILL_SOLID}};
        // The counterpart of kRenderStates for sampler sections; each entry relies on a case in
        // SamplerStateValueFromName.
        const Named kSamplerStates[] = {
            {"addressu", D3DSAMP_ADDRESSU}, {"addressv", D3DSAMP_ADDRESSV}, {"addressw", D3DSAMP_ADDRESSW},
            {"magfilter", D3DSAMP_MAGFILTER}, {"minfilter", D3DSAMP_MINFILTER}, {"mipfilter", D3DSAMP_MIPFILTER},
            {"maxanisotropy", D3DSAMP_MAXANISOTROPY},
        };
        const Named kFilter[] = {
            {"none", D3DTEXF_NONE}, {"point", D3DTEXF_POINT}, {"linear", D3DTEXF_LINEAR},
            {"anisotropic", D3DTEXF_ANISOTROPIC},
        };
        const Named kAddress[] = {
            {"wrap", D3DTADDRESS_WRAP}, {"mirror", D3DTADDRESS_MIRROR}, {"clamp", D3DTADDRESS_CLAMP},
            {"border", D3DTADDRESS_BORDER}, {"mirroronce", D3DTADDRESS_MIRRORONCE},
        };

        // Takes the table by reference to array so that its length is deduced and cannot drift
        // from its contents.
        template <std::size_t N>
        bool In(const Named (&table)[N], string_view name, DWORD& out)
        {
            return Lookup(table, N, name, out);
        }

        // The result is a view into the same characters, so it lives no longer than the text
        // behind s. A blank line gives an empty view.
        string_view Trim(string_view s)
        {
            std::size_t b = 0, e = s.size();
            while (b < e && IsSpace(s[b]))
                ++b;
            while (e > b && IsSpace(s[e - 1]))
                --e;
            return s.substr(b, e - b);
        }

        // Splits a key-value line into words, dropping a trailing // comment.
        void Words(string_view line, std::vector<string_view>& words)
        {
            // Without a comment, find gives npos and substr keeps the whole line. The cut is made
            // wherever // stands, even inside a word: "linear//x" leaves "linear".
            const string_view text = line.substr(0, line.find("//"));
            words.clear();
            std::size_t at = 0;
            for (;;)
            {
                while (at < text.size() && IsSpace(text[at]))
                    ++at;
                // Tested after skipping spaces, so trailing spaces add no empty word and a blank
                // line leaves the list empty.
                if (at == text.size())
                    return;
                const std::size_t begin = at;
                while (at < text.size() && !IsSpace(text[at]))
                    ++at;
                // The word is a view into the caller's line, not a copy; it must not be used after
                // the file's text is gone.
                words.push_back(text.substr(begin, at - begin));
            }
        }

        // The shape of a GLSL identifier: letters, digits and underscores, not starting with a
        // digit. "blur_2" passes, "2blur" and "blur-2" do not.
        bool ValidName(string_view name)
        {
            if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
                return false;
            return std::all_of(name.begin(), name.end(),
                               [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
        }
    }

    // state keeps its old value when the name is unknown.
    bool RenderStateFromName(const std::string& name, D3DRENDERSTATETYPE& state)
    {
        DWORD value;
        if (!In(kRenderStates, name, value))
            return false;
        state = static_cast<D3DRENDERSTATETYPE>(value);
        return true;
    }

    // The state decides which table or number range the value is read against, so "zero" is good
    // for SrcBlend and bad for ZFunc. out counts only when the result is true: an AlphaRef of 300
    // is written to out before the range check refuses it.
    bool RenderStateValueFromName(D3DRENDERSTATETYPE state, const std::string& value, DWORD& out)
    {
        switch (state)
        {
        case D3DRS_ZENABLE:
        case D3DRS_ZWRITEENABLE:
        case D3DRS_ALPHABLENDENABLE:
        case D3DRS_ALPHATESTENABLE:
        case D3DRS_LIGHTING: return Bool(value, out);
        case D3DRS_ZFUNC:
        case D3DRS_ALPHAFUNC: return In(kCompare, value, out);
        case D3DRS_SRCBLEND:
        case D3DRS_DESTBLEND: return In(kBlend, value, out);
        case D3DRS_BLENDOP: return In(kBlendOp, value, out);
        case D3DRS_CULLMODE: return In(kCull, value, out);
        case D3DRS_FILLMODE: return In(kFill, value, out);
        case D3DRS_ALPHAREF: return Number(value, out) && out <= 255;
        // Up to four mask bits: 0 to 15, also in hexadecimal, so "0xF" is the largest value
        // accepted.
        case D3DRS_COLORWRITEENABLE: return Number(value, out) && out <= 15;
        default: return false;
        }
    }

    bool SamplerStateFromName(const std::string& name, D3DSAMPLERSTATETYPE& state)
    {
        DWORD value;
        if (!In(kSamplerStates, name, value))
            return false;
        state = static_cast<D3DSAMPLERSTATETYPE>(value);
        return true;
    }

    // Works as RenderStateValueFromName does, including that out may have been written when a
    // MaxAnisotropy outside 1 to 16 is refused.
    bool SamplerStateValueFromName(D3DSAMPLERSTATETYPE state, const std::string& value, DWORD& out)
    {
        switch (state)
        {
        case D3DSAMP_ADDRESSU:
        case D3DSAMP_ADDRESSV:
        case D3DSAMP_ADDRESSW: return In(kAddress, value, out);
        case D3DSAMP_MAGFILTER:
        case D3DSAMP_MINFILTER:
        case D3DSAMP_MIPFILTER: return In(kFilter, value, out);
        case D3DSAMP_MAXANISOTROPY: return Number(value, out) && out >= 1 && out <= 16;
        default: return false;
        }
    }

    // Name and stage together are the key, so a vertex and a fragment program may share a name.
    // The name is compared with regard to case. The pointer leads into programs and is invalid
    // once that vector grows; null means no such program.
    const EffectProgram* EffectDescription::FindProgram(const std::string& name, EffectProgram::Stage stage) const
    {
        for (const EffectProgram& p : programs)
            if (p.name == name && p.stage == stage)
                return &p;
        return nullptr;
    }

    // out is emptied first and filled even when the parse fails, so it should be used only after
    // true. errors is appended to, never cleared, so one string can gather the messages of several
    // files.
    bool ParseEffectFile(const std::string& text, const std::string& fileName, EffectDescription& out, std::string& errors)
    {
        out = EffectDescription{};
        // errors may already hold text from earlier calls, so success is judged by whether it
        // grew, not by whether it is empty.
        const std::size_t errorsBefore = errors.size();
        // A bad file can hold thousands of mistakes: each message is written straight into errors.
        auto fail = [&](int line, std::initializer_list<string_view> message) {
            errors.append(fileName).append(":").append(std::to_string(line)).append(": ");
            for (const string_view piece : message)
                errors.append(piece);
            errors.append("\n");
        };

        enum class Section { None, Common, Program, Sampler, Technique };
        Section section = Section::None;
        // Points into out.common or out.programs, whose growth would leave it dangling. Those
        // vectors grow only at a section line, which resets this pointer first and then aims it at
        // the new last element.
        EffectSource* source = nullptr; // the GLSL text being gathered

        std::vector<string_view> words; // of the line at hand, its room kept from line to line
        int number = 0;
        for (std::size_t next = 0; next < text.size();)
        {
            // A last line without a newline ends at the end of the text. For "a\nb" the lines end
            // at 1 and 3, and next becomes 2 and then 4, which stops the loop; a final newline
            // adds no extra line.
            const std::size_t end = std::min(text.find('\n', next), text.size());
            string_view line = string_view(text).substr(next, end - next);
            next = end + 1;
            ++number;
            // Files with CR LF line ends would otherwise carry the CR into the gathered GLSL text.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const string_view trimmed = Trim(line);

            // Tested before the section is looked at, so an @ at the start of a line ends GLSL
            // text too, indented or not.
            if (!trimmed.empty() && trimmed[0] == '@')
            {
                Words(trimmed.substr(1), words);
                // Section words are compared as written, so "@Vertex" is refused, unlike the keys
                // and state values further down, which ignore case.
                const std::string kind(words.empty() ? string_view() : words[0]);
                const std::string name(words.size() > 1 ? words[1] : string_view());
                source = nullptr;
                if (kind == "common" && words.size() == 1)
                {
                    section = Section::Common;
                    // Each @common section adds its own entry with its own first line, so text
                    // from several places in the file can still be traced back to its lines.
                    out.common.push_back(EffectSource{"", number + 1});
                    source = &out.common.back();
                    continue;
                }
                if ((kind == "vertex" || kind == "fragment" || kind == "sampler" || kind == "technique") &&
                    words.size() == 2 && ValidName(name))
                {
                    if (kind == "vertex" || kind == "fragment")
                    {
                        const auto stage = kind == "vertex" ? EffectProgram::Stage::Vertex : EffectProgram::Stage::Fragment;
                        if (out.FindProgram(name, stage))
                            fail(number, {"the ", kind, " program \"", name, "\" is defined twice"});
                        // A duplicate is reported and still stored, so that its lines have
                        // somewhere to go and the parse can find further mistakes.
                        out.programs.push_back(EffectProgram{name, stage, EffectSource{"", number + 1}});
                        source = &out.programs.back().source;
                        section = Section::Program;
                    }
                    else if (kind == "sampler")
                    {
                        for (const EffectSampler& s : out.samplers)
                            if (s.name == name)
                                fail(number, {"the sampler \"", name, "\" is declared twice"});
                        out.samplers.push_back(EffectSampler{});
                        out.samplers.back().name = name;
                        out.samplers.back().line = number;
                        section = Section::Sampler;
                    }
                    else
                    {
                        for (const EffectTechnique& t : out.techniques)
                            if (t.name == name)
                                fail(number, {"the technique \"", name, "\" is defined twice"});
                        out.techniques.push_back(EffectTechnique{});
                        out.techniques.back().name = name;
                        out.techniques.back().line = number;
                        section = Section::Technique;
                    }
                    continue;
                }
                fail(number, {"bad section line \"", trimmed, "\" (expected @common, or @vertex, @fragment, @sampler or @technique with a name)"});
                // The lines below a bad section line belong to nothing: each one with words on it
                // is reported as outside any section until the next good section line.
                section = Section::None;
                continue;
            }

            if (section == Section::Common || section == Section::Program)
            {
                if (source)
                    source->text.append(line).append("\n");
                continue;
            }

            // Blank lines and lines holding only a comment give no words and are skipped here,
            // outside sections as well.
            Words(trimmed, words);
            if (words.empty())
                continue;
            if (section == Section::None)
            {
                fail(number, {"text outside any section: \"", trimmed, "\""});
                continue;
            }
            // There is no equals sign in the format: "ZFunc Less" is right, while "ZFunc = Less"
            // has three words and is refused.
            if (words.size() != 2)
            {
                fail(number, {"expected a name and a value: \"", trimmed, "\""});
                continue;
            }
            // Only the key is lowered. The value keeps its case because program and texture names
            // are matched exactly; the state tables ignore case by themselves.
            const std::string key = Lower(words[0]);
            const std::string value(words[1]);

            if (section == Section::Sampler)
            {
                EffectSampler& s = out.samplers.back();
                D3DSAMPLERSTATETYPE state;
                DWORD v;
                if (key == "texture")
                {
                    // A bad name is stored all the same, so the check after the loop does not also
                    // report the sampler as having no texture.
                    if (!ValidName(value))
                        fail(number, {"bad texture parameter name \"", value, "\""});
                    s.texture = value;
                }
                else if (key == "stage")
                {
                    if (!Number(value, v) || v >= D3DSTAGE_COUNT)
                        fail(number, {"the stage must be 0 to ", std::to_string(D3DSTAGE_COUNT - 1), ", not \"", value, "\""});
                    else
                        s.stage = static_cast<int>(v);
                }
                else if (!SamplerStateFromName(key, state))
                    fail(number, {"unknown sampler state \"", words[0], "\""});
                else if (!SamplerStateValueFromName(state, value, v))
                    fail(number, {"bad value \"", value, "\" for ", words[0]});
                else
                    s.states.emplace_back(state, v);
            }
            else
            {
                // The section is Technique here, since the others were dealt with above, and
                // entering it pushed an element, so back() is valid.
                EffectTechnique& t = out.techniques.back();
                D3DRENDERSTATETYPE state;
                DWORD v;
                if (key == "vertex")
                    t.vertex = value;
                else if (key == "fragment")
                    t.fragment = value;
                else if (!RenderStateFromName(key, state))
                    fail(number, {"unknown render state \"", words[0], "\""});
                else if (!RenderStateValueFromName(state, value, v))
                    fail(number, {"bad value \"", value, "\" for ", words[0]});
                else
                    t.states.emplace_back(state, v);
            }
        }

        // The two tests are equal when neither source was given (true and true) or when both were
        // (false and false); a texture alone or a stage alone makes them differ and passes.
        for (const EffectSampler& s : out.samplers)
            if (s.texture.empty() == (s.stage < 0))
                fail(s.line, {"the sampler \"", s.name, "\" needs exactly one of \"texture\" and \"stage\""});
        for (const EffectTechnique& t : out.techniques)
        {
            if (t.fragment.empty())
                fail(t.line, {"the technique \"", t.name, "\" names no fragment program"});
            else if (!out.FindProgram(t.fragment, EffectProgram::Stage::Fragment))
                fail(t.line, {"the technique \"", t.name, "\" names the unknown fragment program \"", t.fragment, "\""});
            // The vertex program is optional, so only a name that was given is looked up; the
            // fragment program above is required.
            if (!t.vertex.empty() && !out.FindProgram(t.vertex, EffectProgram::Stage::Vertex))
                fail(t.line, {"the technique \"", t.name, "\" names the unknown vertex program \"", t.vertex, "\""});
        }
        // There is no technique to point at, so the message carries the number of the last line
        // read, which is 0 for an empty text.
        if (out.techniques.empty())
            fail(number, {"the file defines no technique"});
        return errors.size() == errorsBefore;
    }
}
