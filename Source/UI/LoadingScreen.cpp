/*
 * Shows a picture with animated letters and dots while a level loads, then moves on to the main
 * menu. Load prepares the windows and then requests the level; OnLevelState only records that
 * loading has finished, and Update, which also drives the animation, makes the actual screen
 * change.
 */
#include "UI/LoadingScreen.h"

#include "UI/GameServices.h"
#include "UI/GuiSteps.h"
#include "UI/UIManager.h"

#include "Engine/Communications.h"

#include <CEGUI/CEGUI.h>

namespace GUI
{
    namespace
    {
        constexpr const char* kLevelFile = "Prototype.level";
        // Counted in Update calls, not in time: at 60 calls a second the animation makes six steps
        // a second.
        constexpr unsigned int kFramesPerStep = 10;
        // An index into kAnimated, where the seven letters take 0 to 6 and the dots 7 to 10.
        // Changing the table's order or the number of letters means changing this too.
        constexpr unsigned int kFirstDot = 7;

        struct Animated
        {
            const char* window;
            const char* image;
        };
        constexpr Animated kAnimated[] = {
            {"Root/LetterL", "LetterL"}, {"Root/LetterO", "LetterO"}, {"Root/LetterA", "LetterA"},
            {"Root/LetterD", "LetterD"}, {"Root/LetterI", "LetterI"}, {"Root/LetterN", "LetterN"},
            {"Root/LetterG", "LetterG"}, {"Root/Dot1", "Dot1"},       {"Root/Dot2", "Dot2"},
            {"Root/Dot3", "Dot3"},       {"Root/Dot4", "Dot4"},
        };
    }

    LoadingScreen::LoadingScreen(UIManager* manager) : UIScreen(manager)
    {
        if (manager->HasGui())
        {
            // A failure here is only reported, so the screen is still constructed and still
            // listens for the level's state.
            try
            {
                LoadImagesetFile("Loading.imageset", "Loading");
            }
            catch (const CEGUI::Exception& e)
            {
                ReportGuiError("Loading.imageset", e);
            }
        }
        Engine::Listen(this, &LoadingScreen::OnLevelState, Engine::LevelState::Type);
    }

    bool LoadingScreen::OnLevelState(Engine::BaseEvent* event)
    {
        // The cast gives null for an event of another type, which is then ignored.
        if (auto* state = dynamic_cast<Engine::LevelState*>(event))
            if (state->m_state == 2)
                m_loaded = true;
        return true;
    }

    void LoadingScreen::Load()
    {
        ShowCursor();
        MakeImageset("LoadingBG", "Loading_BG.jpg");
        m_root = LoadLayout("Loading.layout");

        CEGUI::Window* background = Child(m_root, "Root/Loading");
        SetImage(background, "LoadingBG", "full_image");
        background->disable();

        // Set before the letters are prepared, so if one of them is missing and Child throws, the
        // background is already on show.
        SetSheet(m_root);

        m_windows.clear();
        for (const Animated& entry : kAnimated)
        {
            CEGUI::Window* window = Child(m_root, entry.window);
            SetImage(window, "Loading", entry.image);
            window->hide();
            window->disable();
            m_windows.push_back(window);
        }

        m_manager->Services().LoadLevel(kLevelFile);
    }

    void LoadingScreen::Update(float)
    {
        ++m_frame;
        // With all eleven windows, m_next reaching 11 goes back to 7: the four dots are hidden and
        // the first is shown again in the same step. The letters stay, and the dots repeat every
        // four steps, or 40 calls.
        if (m_frame % kFramesPerStep == 0 && !m_windows.empty())
        {
            if (m_next >= m_windows.size())
            {
                m_next = kFirstDot;
                for (size_t i = kFirstDot; i < m_windows.size(); ++i)
                    m_windows[i]->hide();
            }
            // A Load cut short by bad GUI data leaves fewer windows than the animation walks through.
            if (m_next < m_windows.size())
                m_windows[m_next]->show();
            ++m_next;
        }
        if (m_loaded)
            m_manager->ChangeScreen(ScreenId::MainMenu);
    }

    // After Unload the root is null, which gives false.
    bool LoadingScreen::CoversWindow() const { return PictureCoversWindow(m_root, "Root/Loading"); }

    void LoadingScreen::Unload()
    {
        DestroyLayout(m_root);
        // The pointers lead into the destroyed tree; an empty list makes Update skip the
        // animation.
        m_windows.clear();
    }
}
