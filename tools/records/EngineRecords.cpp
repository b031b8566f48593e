// Records of the engine core's own components.

#include "builder/BuildError.h"
#include "records/Records.h"

namespace Builder
{
    void NoRecord(RecordWriter&, const nlohmann::json& fields, const std::string& where)
    {
        if (!fields.empty())
            throw BuildError(where, "this component has no fields");
    }

    void RegisterEngineRecords(RecordRegistry& records)
    {
        // Marks the object that takes input; the input component reads nothing.
        records.Add("InputComponent", NoRecord);
    }
}
