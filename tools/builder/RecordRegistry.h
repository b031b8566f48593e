#pragma once
// Creator name -> the function that writes that creator's record from the level source's fields.
//
// Each subsystem keeps its record writers in one file under records/ and files them with its
// Register<Subsystem>Records function (records/Records.h). A creator without a record (such as
// "InputComponent") is filed with a function that writes nothing.

#include "builder/RecordWriter.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace Builder
{
    // Writes the record; `where` names the object and component for error messages.
    using RecordFunction = std::function<void(RecordWriter& writer, const nlohmann::json& fields, const std::string& where)>;

    class RecordRegistry
    {
    public:
        // A creator filed twice is a fault of the builder itself: throws std::logic_error.
        void Add(const std::string& creator, RecordFunction write);
        const RecordFunction* Find(const std::string& creator) const;

    private:
        std::map<std::string, RecordFunction> m_writers;
    };
}
