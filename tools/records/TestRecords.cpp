// A record for tests of the factory and the readers: one of each typed value.

#include "builder/Fields.h"
#include "records/Records.h"

namespace Builder
{
    void RegisterTestRecords(RecordRegistry& records)
    {
        records.Add("TestComponent", [](RecordWriter& w, const nlohmann::json& f, const std::string& where) {
            w.Float(FieldFloat(f, "value", where));
            w.Int(FieldInt(f, "count", where));
            w.String(FieldString(f, "label", where));
            w.Bool(FieldBool(f, "flag", where));
        });
    }
}
