/*
 * Ties a uniquely named folder to an object's lifetime: the constructor creates it, the destructor
 * deletes it. It cannot be copied, since two owners would both delete the same folder.
 */
#pragma once
// A fresh folder under /tmp for one test's files, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace TestSupport
{
    class TempFolder
    {
    public:
        TempFolder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "thistlewick-XXXXXX").string();
            // mkdtemp replaces the XXXXXX in place, so pattern then holds the real name; on
            // failure the path stays empty.
            m_path = mkdtemp(pattern.data()) ? pattern : std::string();
        }
        ~TempFolder()
        {
            // Taking the error code keeps a failed removal from throwing out of the destructor.
            std::error_code ignored;
            if (!m_path.empty())
                std::filesystem::remove_all(m_path, ignored);
        }
        TempFolder(const TempFolder&) = delete;
        TempFolder& operator=(const TempFolder&) = delete;

        const std::string& Path() const { return m_path; }
        std::string File(const std::string& name) const { return m_path + "/" + name; }

        void Write(const std::string& name, const std::string& bytes) const
        {
            // Lets a name such as "a/b.txt" create its subfolder first.
            std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
            std::ofstream(File(name), std::ios::binary) << bytes;
        }

    private:
        std::string m_path;
    };
}
