#pragma once
// Records for the readers: written with the builder's writer, read back through a ZReader.

#include "builder/RecordWriter.h"

#include "Engine/FileRW.h"

#include <cstring>
#include <memory>

namespace LogicTest
{
    inline std::unique_ptr<ZReader> ReaderOver(const Builder::RecordWriter& writer)
    {
        const auto& bytes = writer.Bytes();
        auto* data = new unsigned char[bytes.size() + 1];
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        return std::make_unique<ZReader>(data, int32_t(bytes.size()));
    }
}
