#pragma once
// The GUI library's data folder of the game (Resources/Level/Resources/datafiles/): one folder per
// resource group, filled from our own sources in content/GUI (layouts, imagesets, fonts and the
// pictures drawn from pictures.json) and from the GUI library's shipped data (the TaharezLook
// scheme, look-and-feel, imageset and its picture, the fonts the scheme and the credits use, and
// the XML schemas).

#include <string>

namespace Builder
{
    // Throws BuildError naming the missing or bad file.
    void BuildGuiData(const std::string& contentGuiFolder, const std::string& libraryDataFolder,
                      const std::string& datafilesFolder);
}
