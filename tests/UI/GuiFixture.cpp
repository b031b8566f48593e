/*
 * Runs the UIManager on a hidden GL window, with fake services and a clock that moves only when a
 * test says so. GuiEnvironment builds the data folder and the window once, before the first test.
 * For each test SetUp installs the clock and the listeners, Start and its two longer forms bring
 * the interface to a known screen, and Frame and Click drive it from there. EventLog also plays a
 * part of the engine: it stops and resumes the timer that WorldRunning reads. TearDown takes
 * everything apart before the next test.
 */
#include "GuiFixture.h"

#include "builder/GuiData.h"

#include "support/TempFolder.h"

#include "Engine/Globals.h"
#include "Engine/Timer.h"

#include "Platform/HiddenGLWindow.h"
#include "Platform/System.h"

#include <CEGUI/CEGUI.h>

#include <cstdlib>

namespace UITest
{
    namespace
    {
        // Both are filled in by GuiEnvironment, so they are empty and null until its SetUp has
        // run.
        std::string g_programFolder;
        Platform::HiddenGLWindow* g_window = nullptr;

        // One GL window and one data folder for the whole test program.
        class GuiEnvironment : public ::testing::Environment
        {
        public:
            void SetUp() override
            {
                m_folder = std::make_unique<TestSupport::TempFolder>();
                ASSERT_FALSE(m_folder->Path().empty());
                // Sends user data to the temporary folder, replacing any value already set, so a
                // test run leaves the real user folder alone. It has to come before anything looks
                // the variable up.
                setenv("XDG_DATA_HOME", m_folder->File("userdata").c_str(), 1);
                const char* source = std::getenv("THISTLEWICK_SOURCE_DIR");
                // Must stop here: making a std::string from a null pointer below is undefined.
                ASSERT_NE(source, nullptr);
                Builder::BuildGuiData(std::string(source) + "/content/GUI", "/usr/share/cegui-0.8.7",
                                      m_folder->File("Resources/Level/Resources/datafiles"));
                g_programFolder = m_folder->Path() + "/";

                std::string error;
                m_window = Platform::HiddenGLWindow::Create(800, 600, error);
                ASSERT_TRUE(m_window) << error;
                g_window = m_window.get();
            }

            void TearDown() override
            {
                // Cleared before the window goes, so TestWindow never returns a pointer to a
                // destroyed one.
                g_window = nullptr;
                m_window.reset();
                m_folder.reset();
            }

        private:
            std::unique_ptr<TestSupport::TempFolder> m_folder;
            std::unique_ptr<Platform::HiddenGLWindow> m_window;
        };

        // The initialiser registers the environment before main runs. GoogleTest takes ownership
        // and deletes it, so the pointer is never used or freed here.
        [[maybe_unused]] ::testing::Environment* const g_environment =
            ::testing::AddGlobalTestEnvironment(new GuiEnvironment());

        // Valid only while the CEGUI system exists, which is why MakeManager asks HasGui first.
        CEGUI::GUIContext& Context() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
    }

    const std::string& ProgramFolder() { return g_programFolder; }
    Platform::HiddenGLWindow* TestWindow() { return g_window; }

    // The event does not say which state is wanted, so each one flips the clock: after two the
    // timer runs as before. Tests therefore count the events as well as looking at the clock.
    bool EventLog::OnTimer(Engine::BaseEvent*)
    {
        ++timerEvents;
        if (Engine::g_timer->IsStopped())
            Engine::g_timer->Resume();
        else
            Engine::g_timer->Stop();
        return true;
    }

    bool EventLog::OnClean(Engine::BaseEvent* event)
    {
        // The cast holds because SetUp registers this handler for FactoryCleanEvent alone. Name
        // and mode are copied, as the tests read them after the send is over.
        auto* clean = static_cast<Engine::FactoryCleanEvent*>(event);
        cleans.emplace_back(clean->m_levelName, clean->m_mode);
        return true;
    }

    bool EventLog::OnResize(Engine::BaseEvent* event)
    {
        resizes.push_back(*static_cast<Engine::ResizeEvent*>(event));
        return true;
    }

    void GuiTest::SetUp()
    {
        // The counter reads the fixture's own tick count at 1000 ticks a second, so one tick is a
        // millisecond. It is installed before the Timer is made, so the Timer takes no reading
        // from the real clock.
        Platform::SetCounterSource({[this] { return now; }, [] { return int64_t{1000}; }});
        Engine::SetProgramFolder(ProgramFolder());
        Engine::g_timer = new Timer();
        Engine::Listen(&events, &EventLog::OnTimer, Engine::TimerEvent::Type);
        Engine::Listen(&events, &EventLog::OnQuit, Engine::QuitEvent::Type);
        Engine::Listen(&events, &EventLog::OnPause, Engine::PauseEvent::Type);
        Engine::Listen(&events, &EventLog::OnNotPause, Engine::NotPauseEvent::Type);
        Engine::Listen(&events, &EventLog::OnLevelState, Engine::LevelState::Type);
        Engine::Listen(&events, &EventLog::OnClean, Engine::FactoryCleanEvent::Type);
        Engine::Listen(&events, &EventLog::OnResize, Engine::ResizeEvent::Type);
    }

    // The manager goes first, while the events and the timer it may use still exist. The listeners
    // point at this fixture's log and the counter source captures this, so neither may outlive the
    // test. After the reset the services pointer is no longer valid.
    void GuiTest::TearDown()
    {
        if (manager)
        {
            manager->Shutdown();
            manager.reset();
        }
        Engine::g_userInterface = nullptr;
        Engine::EventManager::Destroy();
        delete Engine::g_timer;
        Engine::g_timer = nullptr;
        Platform::SetCounterSource({});
    }

    void GuiTest::MakeManager()
    {
        auto fake = std::make_unique<FakeServices>();
        // Taken before the move, since the manager owns the fake from then on.
        services = fake.get();
        manager = std::make_unique<GUI::UIManager>(800.0f, 600.0f, std::move(fake));
        // Set only now because it needs the manager. The load runs inside a Frame, so this Update
        // is called while an outer Update is still at work, as with a real load.
        services->onLine = [this] { manager->Update(1.0f); };
        Engine::g_userInterface = manager.get();
        // Clicks follow each other faster than a player's: the GUI would take two for a double click.
        if (manager->HasGui())
            Context().setMouseClickEventGenerationEnabled(false);
    }

    // Making and initialising are separate steps, so a test can change the fake services between
    // the two.
    void GuiTest::Start()
    {
        MakeManager();
        manager->Initialize();
    }

    void GuiTest::StartAtMainMenu()
    {
        Start();
        manager->InjectKeyDown(0x39); // Space on the first logo
        manager->InjectKeyUp(0x39);
        Frame(); // skip: the loading screen loads the level
        Frame(); // loaded: on to the main menu
        ASSERT_TRUE(Showing(GUI::ScreenId::MainMenu));
    }

    // A failed ASSERT in a helper leaves only the helper: the failure is recorded, but the calling
    // test goes on.
    void GuiTest::StartPlaying()
    {
        StartAtMainMenu();
        Click("Root/Start");
        Frame();
        ASSERT_TRUE(Showing(GUI::ScreenId::Game));
    }

    // The clock moves before the update, so anything read from the timer during it already
    // includes dt.
    void GuiTest::Frame(float dt)
    {
        Advance(dt);
        manager->Update(dt);
    }

    // Adds a half to round to the nearest tick: a product such as 15.9999 would otherwise be cut
    // to 15. Steps under half a millisecond add nothing.
    void GuiTest::Advance(double seconds) { now += static_cast<int64_t>(seconds * 1000.0 + 0.5); }

    // Full names begin with the root window, but CEGUI looks children up relative to it: under a
    // root named Root, "Root/Pause/Resume" becomes "Pause/Resume". A name with another root, or
    // the root's name alone, gives null.
    CEGUI::Window* GuiTest::Find(const std::string& fullName) const
    {
        CEGUI::Window* root = Context().getRootWindow();
        if (!root)
            return nullptr;
        const std::string prefix = std::string(root->getName().c_str()) + "/";
        if (fullName.compare(0, prefix.size(), prefix) != 0)
            return nullptr;
        // Asked first because getChild throws for an unknown name.
        return root->isChild(fullName.substr(prefix.size())) ? root->getChild(fullName.substr(prefix.size())) : nullptr;
    }

    // Counts hidden parents too. A window that does not exist also gives false, so false alone
    // does not prove that it is there and hidden.
    bool GuiTest::Visible(const std::string& fullName) const
    {
        CEGUI::Window* window = Find(fullName);
        return window && window->isEffectiveVisible();
    }

    // A disabled parent counts as well, which is how the buttons under a question box read as
    // disabled.
    bool GuiTest::Enabled(const std::string& fullName) const
    {
        CEGUI::Window* window = Find(fullName);
        return window && !window->isEffectiveDisabled();
    }

    void GuiTest::MoveMouseTo(const std::string& fullName)
    {
        CEGUI::Window* window = Find(fullName);
        ASSERT_NE(window, nullptr) << fullName;
        const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
        // Aims at the centre: a window 80 wide starting at 100 is hit at 140.
        manager->InjectMousePosition(area.left() + area.getWidth() / 2, area.top() + area.getHeight() / 2);
    }

    void GuiTest::Click(const std::string& fullName)
    {
        MoveMouseTo(fullName);
        manager->InjectMouseButtonDown(Engine::GuiMouseButton::Left);
        manager->InjectMouseButtonUp(Engine::GuiMouseButton::Left);
    }

    // Releases the button in the top left corner, away from the window, so the window sees a press
    // without a click. The window must not cover the point (1, 1).
    void GuiTest::PressOnly(const std::string& fullName)
    {
        MoveMouseTo(fullName);
        manager->InjectMouseButtonDown(Engine::GuiMouseButton::Left);
        manager->InjectMousePosition(1.0f, 1.0f);
        manager->InjectMouseButtonUp(Engine::GuiMouseButton::Left);
    }

    bool GuiTest::WorldRunning() const { return !Engine::g_timer->IsStopped(); }
}
