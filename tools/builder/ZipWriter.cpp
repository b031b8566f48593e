/*
 * Wraps minizip's writing calls around one open handle, which is null while no archive is open.
 * Open comes first, then an Add per entry, then Close.
 */
#include "builder/ZipWriter.h"

#include "builder/BuildError.h"

#include <zip.h>

namespace Builder
{
    void ZipWriter::Open(const std::string& path)
    {
        // Finishes an archive still open from an earlier call.
        Close();
        m_zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        if (!m_zip)
            throw BuildError(path, "cannot create the archive");
        m_path = path;
    }

    void ZipWriter::Add(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        zip_fileinfo info{};
        // The month stays 0, January in minizip's count.
        info.tmz_date.tm_year = 1980;
        info.tmz_date.tm_mday = 1;
        // The chain stops at the first call that fails.
        const bool ok =
            zipOpenNewFileInZip64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
            zipWriteInFileInZip(m_zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK &&
            zipCloseFileInZip(m_zip) == ZIP_OK;
        if (!ok)
            throw BuildError(m_path, "cannot write the entry \"" + name + "\"");
    }

    ZipWriter::~ZipWriter()
    {
        if (m_zip)
            zipClose(m_zip, nullptr);
    }

    void ZipWriter::Close()
    {
        if (!m_zip)
            return;
        const int result = zipClose(m_zip, nullptr);
        // Cleared before the throw, so the destructor does not close the handle again.
        m_zip = nullptr;
        if (result != ZIP_OK)
            throw BuildError(m_path, "cannot finish the archive");
    }

    void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
    {
        ZipWriter zip;
        zip.Open(path);
        for (const auto& [name, bytes] : entries)
            zip.Add(name, bytes);
        // Closed here so that a failure throws; the destructor would hide it.
        zip.Close();
    }
}
