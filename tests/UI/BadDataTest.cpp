// Bad or missing GUI data: a clear error on standard error naming the file, and the game goes on.

#include "GuiFixture.h"

#include "UI/LoadingScreen.h"

#include <filesystem>
#include <fstream>

namespace UITest
{
    using GUI::ScreenId;
    namespace fs = std::filesystem;

    namespace
    {
        // Points into the data folder that GuiEnvironment builds once and every test of the
        // program shares.
        fs::path DataFile(const std::string& folder, const std::string& name)
        {
            return fs::path(ProgramFolder()) / "Resources/Level/Resources/datafiles" / folder / name;
        }

        // Moves a data file aside for the test's life, or replaces it with other bytes.
        class SpoiledFile
        {
        public:
            // The original is renamed first, so the replacement never overwrites it. This rename
            // throws when the file does not exist, so a misspelt name fails the test instead of
            // leaving the data unspoiled.
            SpoiledFile(const std::string& folder, const std::string& name, const char* replacement = nullptr)
                : m_path(DataFile(folder, name)), m_aside(m_path.string() + ".aside")
            {
                fs::rename(m_path, m_aside);
                if (replacement)
                    std::ofstream(m_path) << replacement;
            }
            // Later tests read the same folder, so the original has to come back even when a test
            // stops early. The error_code forms keep the destructor from throwing, and removing a
            // file that was never replaced is no error.
            ~SpoiledFile()
            {
                std::error_code ignored;
                fs::remove(m_path, ignored);
                fs::rename(m_aside, m_path, ignored);
            }

        private:
            // m_path must stay declared first: members are initialised in this order and m_aside
            // is made from it.
            fs::path m_path, m_aside;
        };
    }

    TEST_F(GuiTest, MissingLayoutIsReportedAndTheGameGoesOn)
    {
        StartAtMainMenu();
        // Spoiled only after the main menu is up, so start-up is not affected and the first to
        // miss the file is the Controls screen.
        SpoiledFile missing("layouts", "Controls.layout");
        testing::internal::CaptureStderr();
        Click("Root/Help");
        Frame();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("Controls.layout"), std::string::npos) << errors;
        EXPECT_TRUE(Showing(ScreenId::Controls)) << "current with its Load cut short";
        // A screen whose Load was cut short still has to survive being updated.
        for (int i = 0; i < 3; ++i)
            Frame();
        manager->ChangeScreen(ScreenId::MainMenu);
        EXPECT_TRUE(Visible("Root/Start"));
    }

    TEST_F(GuiTest, BrokenLayoutIsReportedAndTheGameGoesOn)
    {
        StartPlaying();
        // The replacement is wrong twice: it names an unknown window type and never closes
        // GUILayout.
        SpoiledFile broken("layouts", "Win.layout", "<GUILayout version=\"4\"><Window type=\"NoSuch/Type\" name=\"Root\"/>");
        testing::internal::CaptureStderr();
        manager->ChangeScreen(ScreenId::Win);
        Frame();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("GUI error"), std::string::npos) << errors;
        manager->ChangeScreen(ScreenId::Game);
        EXPECT_TRUE(Showing(ScreenId::Game));
    }

    // The GUI library takes an unknown image name as no image: the letters stay blank, the level loads.
    TEST_F(GuiTest, MissingLoadingImagesetIsReportedAndTheLevelStillLoads)
    {
        // Moved aside before Start, because the error is expected while the GUI starts up.
        SpoiledFile missing("imagesets", "Loading.imageset");
        testing::internal::CaptureStderr();
        Start();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("Loading.imageset"), std::string::npos) << errors;
        manager->InjectKeyDown(0x39);
        Frame();
        // The first frame after the key asks for the level exactly once; the second moves on to
        // the main menu.
        EXPECT_EQ(services->loadsAsked.size(), 1u);
        Frame();
        EXPECT_TRUE(Showing(ScreenId::MainMenu));
    }

    TEST_F(GuiTest, WithoutTheSchemeStartUpStopsAndTheGameGoesOn)
    {
        SpoiledFile missing("schemes", "TaharezLook.scheme");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Start();
        for (int i = 0; i < 3; ++i)
            Frame();
        // Drawing is tried as well as updating, since both go on being called after a failed
        // start.
        manager->RenderUI();
        // Ends the capture and drops the text: in this case the message is looked for on standard
        // output.
        testing::internal::GetCapturedStderr();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("TaharezLook.scheme"), std::string::npos) << printed;
        EXPECT_TRUE(Showing(ScreenId::CorvaneLogo));
    }
}
