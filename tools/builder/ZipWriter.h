#pragma once
// Writes a zip archive of named entries (deflated, with a fixed date so that builds repeat).

#include <cstdint>
#include <string>
#include <vector>

namespace Builder
{
    class ZipWriter
    {
    public:
        ZipWriter() = default;
        ~ZipWriter(); // finishes an archive that was not closed, without reporting a failure
        ZipWriter(const ZipWriter&) = delete;
        ZipWriter& operator=(const ZipWriter&) = delete;

        // Creates (or truncates) the archive at a file-system path; throws BuildError on failure.
        void Open(const std::string& path);
        void Add(const std::string& name, const std::vector<uint8_t>& bytes);
        void Close();

    private:
        void* m_zip = nullptr;
        std::string m_path;
    };

    // One call: an archive holding the entries, in order.
    void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);
}
