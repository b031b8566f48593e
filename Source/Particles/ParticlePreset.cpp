// Preset files, entry by entry (each entry is "label:" then its values):
//
//   1 mode (int: non-zero Looping, 0 Timed)   2 duration (unsigned)   3 burst (int)   4 pulse (int)
//   5 max particles   6, 7 emission min, max   8, 9 life min, max            (ints)
//   10, 11 speed min, max   12, 13 yaw min, max   14, 15 pitch min, max     (floats)
//   16, 17 start colour min, max   18, 19 end colour min, max   (4 floats each: a, r, g, b)
//   20, 21 start size min, max   22, 23 end size min, max   24, 25 drag min, max   (floats)
//   26 acceleration (3 floats)   27 to 32 pulse on, pulse off, burst delay min, max (unsigned)
//   33 a word   34 the word POOP
//
// Numbers read as a text stream reads them; text after an entry's values up to the next colon
// is part of the next label, so extra values are ignored. A file is stored only when every entry
// read and the token after the 34th label is POOP; anything else names the file, the entry, its
// label and what was found, and skips the preset.

#include "Particles/ParticlePreset.h"

#include "Particles/SystemFlags.h"

#include "Engine/Globals.h"

#include "Platform/Assert.h"
#include "Platform/File.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Particles
{
    namespace
    {
        constexpr std::streamsize MaxLabelLength = 3000;

        PresetMap& Map()
        {
            static PresetMap presets;
            return presets;
        }

        // The label as written, blanks folded, for messages.
        std::string Tidy(const std::string& text)
        {
            std::string out;
            bool blank = false;
            for (char c : text)
            {
                if (std::isspace(static_cast<unsigned char>(c)))
                    blank = !out.empty();
                else
                {
                    if (blank)
                        out += ' ';
                    blank = false;
                    out += c;
                }
            }
            return out;
        }

        // Reads one preset file, remembering where the first thing went wrong.
        class EntryReader
        {
        public:
            EntryReader(std::istream& in) : m_in(in) {}

            bool Label(int entry)
            {
                if (!m_problem.empty())
                    return false;
                m_entry = entry;
                m_label.clear();
                std::streamsize count = 0;
                int c = 0;
                while (count < MaxLabelLength && (c = m_in.get()) != std::char_traits<char>::eof())
                {
                    ++count;
                    if (c == ':')
                        return true;
                    m_label += static_cast<char>(c);
                }
                if (c == std::char_traits<char>::eof())
                    return Fail("the file ends before this entry's label and its colon");
                return true; // a label of 3000 characters: what follows is read as the value
            }

            bool Int(int& out) { return Read(out, "a whole number"); }
            bool Float(float& out) { return Read(out, "a number"); }

            bool Count(uint32_t& out)
            {
                if (!m_problem.empty())
                    return false;
                m_in >> std::ws;
                if (m_in.peek() == '-')
                    return Fail("expected a count of 0 or more, found \"" + NextToken() + "\"");
                return Read(out, "a count of 0 or more");
            }

            bool Word(std::string& out)
            {
                if (!m_problem.empty())
                    return false;
                if (!(m_in >> out))
                    return Fail("expected a word, found the end of the file");
                return true;
            }

            bool Check(bool ok, const std::string& what)
            {
                if (ok || !m_problem.empty())
                    return ok;
                return Fail(what);
            }

            const std::string& Problem() const { return m_problem; }
            int Entry() const { return m_entry; }
            std::string LabelText() const { return Tidy(m_label); }

        private:
            template <class T>
            bool Read(T& out, const char* kind)
            {
                if (!m_problem.empty())
                    return false;
                if (m_in >> out)
                    return true;
                m_in.clear();
                const std::string found = NextToken();
                return Fail(std::string("expected ") + kind + ", found " + (found.empty() ? "the end of the file" : "\"" + found + "\""));
            }

            std::string NextToken()
            {
                std::string token;
                m_in >> token;
                return token;
            }

            bool Fail(const std::string& what)
            {
                m_problem = what;
                return false;
            }

            std::istream& m_in;
            int m_entry = 0;
            std::string m_label;
            std::string m_problem;
        };

        bool ReadColour(EntryReader& r, int entry, Colour& c)
        {
            return r.Label(entry) && r.Float(c.a) && r.Float(c.r) && r.Float(c.g) && r.Float(c.b);
        }

        // Entries 1 to 34 into the preset; false at the first fault (the reader says which).
        bool ReadPreset(EntryReader& r, ParticlePreset& p, std::string& closing)
        {
            int mode = 0, burst = 0, pulse = 0;
            bool ok = r.Label(1) && r.Int(mode) && r.Label(2) && r.Count(p.duration) && r.Label(3) && r.Int(burst) &&
                      r.Label(4) && r.Int(pulse);
            p.flags = (mode != 0 ? Looping : Timed) | (burst != 0 ? Burst : 0u) | (pulse != 0 ? Pulse : 0u);
            ok = ok && r.Label(5) && r.Int(p.maxParticles) &&
                 r.Check(p.maxParticles >= 0 && p.maxParticles <= MaxPresetParticles,
                         "max particles must be 0 to " + std::to_string(MaxPresetParticles) + ", found " + std::to_string(p.maxParticles));
            // More than the pool can hold is never emitted in one update.
            const std::string emissionRange = "emission must be 0 to " + std::to_string(MaxPresetParticles) + ", found ";
            ok = ok && r.Label(6) && r.Int(p.emissionMin) &&
                 r.Check(p.emissionMin >= 0 && p.emissionMin <= MaxPresetParticles, emissionRange + std::to_string(p.emissionMin));
            ok = ok && r.Label(7) && r.Int(p.emissionMax) &&
                 r.Check(p.emissionMax >= 0 && p.emissionMax <= MaxPresetParticles, emissionRange + std::to_string(p.emissionMax));
            ok = ok && r.Label(8) && r.Int(p.lifeMin) && r.Check(p.lifeMin >= 0, "life must not be negative, found " + std::to_string(p.lifeMin));
            ok = ok && r.Label(9) && r.Int(p.lifeMax) && r.Check(p.lifeMax >= 0, "life must not be negative, found " + std::to_string(p.lifeMax));
            ok = ok && r.Label(10) && r.Float(p.speedMin) && r.Label(11) && r.Float(p.speedMax);
            ok = ok && r.Label(12) && r.Float(p.yawMin) && r.Label(13) && r.Float(p.yawMax);
            ok = ok && r.Label(14) && r.Float(p.pitchMin) && r.Label(15) && r.Float(p.pitchMax);
            ok = ok && ReadColour(r, 16, p.startColourMin) && ReadColour(r, 17, p.startColourMax);
            ok = ok && ReadColour(r, 18, p.endColourMin) && ReadColour(r, 19, p.endColourMax);
            ok = ok && r.Label(20) && r.Float(p.startSizeMin) && r.Label(21) && r.Float(p.startSizeMax);
            ok = ok && r.Label(22) && r.Float(p.endSizeMin) && r.Label(23) && r.Float(p.endSizeMax);
            ok = ok && r.Label(24) && r.Float(p.dragMin) && r.Label(25) && r.Float(p.dragMax);
            ok = ok && r.Label(26) && r.Float(p.acceleration.x) && r.Float(p.acceleration.y) && r.Float(p.acceleration.z);
            ok = ok && r.Label(27) && r.Count(p.pulseOnMin) && r.Label(28) && r.Count(p.pulseOnMax);
            ok = ok && r.Label(29) && r.Count(p.pulseOffMin) && r.Label(30) && r.Count(p.pulseOffMax);
            ok = ok && r.Label(31) && r.Count(p.burstDelayMin) && r.Label(32) && r.Count(p.burstDelayMax);
            ok = ok && r.Label(33) && r.Word(p.word);
            ok = ok && r.Label(34) && r.Word(closing);
            return ok;
        }

        std::string PresetsFolder() { return Engine::GetParticlesFolder() + "\\Presets\\"; }
    }

    const PresetMap& Presets() { return Map(); }
    void ClearPresets() { Map().clear(); }

    PresetMap::const_iterator FindPreset(const std::string& name) { return Map().find(name); }

    void SkipLabel(std::istream& stream) { stream.ignore(MaxLabelLength, ':'); }

    void LoadPresetFile(const std::string& fileName)
    {
        const std::string name = fileName.substr(0, fileName.find('.'));
        const std::string path = PresetsFolder() + fileName;
        std::ifstream file = Platform::OpenInputStream(path);
        if (!file.is_open())
        {
            std::fprintf(stderr, "Particle preset file \"%s\" named in \"presetmanifest.txt\" cannot be opened; preset \"%s\" is skipped\n",
                         fileName.c_str(), name.c_str());
            return;
        }

        ParticlePreset preset;
        std::string errorString;
        EntryReader reader(file);
        const bool read = ReadPreset(reader, preset, errorString);
        file.close();

        if (!read || errorString != "POOP")
        {
            CF_ASSERT_AT(errorString == "POOP" && "this preset file may be incorrectly setup", "ParticleSystem", 497);
            const std::string problem = read ? "expected the closing word POOP, found \"" + errorString + "\"" : reader.Problem();
            std::fprintf(stderr, "Particle preset file \"%s\", entry %d (\"%s:\"): %s; preset \"%s\" is skipped\n", fileName.c_str(),
                         reader.Entry(), reader.LabelText().c_str(), problem.c_str(), name.c_str());
            return;
        }
        Map().emplace(name, preset); // an earlier file of the same name stays
    }

    void LoadPresets()
    {
        std::ifstream presetManifest = Platform::OpenInputStream(Engine::GetParticlesFolder() + "presetmanifest.txt");
        if (!presetManifest.is_open())
        {
            CF_ASSERT_AT(presetManifest.is_open() && "couldn't find presetmanifest.txt", "ParticleSystem", 254);
            return;
        }
        SkipLabel(presetManifest);
        while (!presetManifest.eof())
        {
            std::string fileName;
            presetManifest >> fileName;
            // A manifest names files of the presets folder only.
            if (Platform::IsPlainFileName(fileName))
                LoadPresetFile(fileName);
            else if (!fileName.empty())
                std::fprintf(stderr, "\"presetmanifest.txt\" names \"%s\", which is not a file of the presets folder; it is skipped\n",
                             fileName.c_str());
            SkipLabel(presetManifest);
        }
    }
}
