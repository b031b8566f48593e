// Records of the audio subsystem's components.
//
//   "Voice": { "sounds": [ { "name": "...", "file": "jump.wav", "type": "effect" }, ... ] }
// The record is the sound count (typed unsigned 32-bit), then per sound three strings: a name the
// game does not use, the file name in the sounds folder and the type word ("ambient"/"Ambient": a
// looping 3D sound, "music"/"Music": looping 2D music, any other word: a one-shot 3D effect).

#include "builder/BuildError.h"
#include "builder/Fields.h"
#include "records/Records.h"

namespace Builder
{
    namespace
    {
        void VoiceRecord(RecordWriter& w, const nlohmann::json& fields, const std::string& where)
        {
            const nlohmann::json& sounds = Field(fields, "sounds", where);
            if (!sounds.is_array())
                throw BuildError(where, "field \"sounds\" is not a list");
            w.UInt(static_cast<uint32_t>(sounds.size()));
            for (size_t i = 0; i < sounds.size(); ++i)
            {
                const std::string here = where + ".sounds[" + std::to_string(i) + "]";
                const std::string file = FieldString(sounds[i], "file", here);
                if (file.empty() || file.find_first_of("/\\") != std::string::npos)
                    throw BuildError(here, "\"file\" must be a file name in the sounds folder, without a folder");
                w.String(sounds[i].contains("name") ? FieldString(sounds[i], "name", here) : file);
                w.String(file);
                w.String(FieldString(sounds[i], "type", here));
            }
        }
    }

    void RegisterAudioRecords(RecordRegistry& records)
    {
        records.Add("Voice", VoiceRecord);
    }
}
