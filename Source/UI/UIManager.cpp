/*
 * Owns the GUI library and the screens, and passes time, input and drawing to them. The
 * constructor creates the renderer and StartGui the library; m_hasGui records whether that worked,
 * and the methods that touch the library test it first, so the game can run without a GUI.
 * Initialize appends the screens and opens the first one. Afterwards m_current and m_previous
 * point into m_screens, and ChangeScreen and ReturnToPrevious move between them by pairing Unload
 * with Load.
 */
#include "UI/UIManager.h"

#include "UI/ControlsScreen.h"
#include "UI/CreditsScreen.h"
#include "UI/GameScreen.h"
#include "UI/GameServices.h"
#include "UI/GuiSteps.h"
#include "UI/LoadingScreen.h"
#include "UI/LogoScreens.h"
#include "UI/MainMenuScreen.h"
#include "UI/Options.h"
#include "UI/Win-Lose.h"

#include "Engine/Globals.h"

#include "Platform/File.h"
#include "Platform/GuiRenderer.h"
#include "Platform/System.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>
#include <cstdlib>

namespace GUI
{
    namespace
    {
        // Resource group -> folder under the data root.
        struct GroupFolder
        {
            const char* group;
            const char* folder;
        };
        // Group names and folder names are not always the same: looknfeels lies in looknfeel and
        // schemas in xml_schemas.
        constexpr GroupFolder kGroupFolders[] = {
            {"imagesets", "imagesets\\"}, {"schemes", "schemes\\"},      {"fonts", "fonts\\"},
            {"layouts", "layouts\\"},     {"looknfeels", "looknfeel\\"}, {"lua_scripts", "lua_scripts\\"},
            {"schemas", "xml_schemas\\"},
        };

        // Any value other than Right or Middle counts as the left button.
        CEGUI::MouseButton ToGuiButton(Engine::GuiMouseButton button)
        {
            switch (button)
            {
            case Engine::GuiMouseButton::Right: return CEGUI::RightButton;
            case Engine::GuiMouseButton::Middle: return CEGUI::MiddleButton;
            default: return CEGUI::LeftButton;
            }
        }

        // Needs a created CEGUI::System, so callers test m_hasGui first.
        CEGUI::GUIContext& Context() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
    }

    // Null when no user interface is installed or the installed one is of another type, so callers
    // have to test the result.
    UIManager* GetUserInterface() { return dynamic_cast<UIManager*>(Engine::g_userInterface); }

    UIManager::UIManager(float width, float height, std::unique_ptr<IGameServices> services)
        : m_services(std::move(services))
    {
        // -1 marks an id with no screen yet; Screen answers null for it and ChangeScreen ignores
        // it.
        for (int& index : m_screenIndex)
            index = -1;

        // Without a usable GL context there is no GUI renderer; the game goes on without a GUI.
        try
        {
            m_renderer = &Platform::CreateGuiRenderer(width, height);
        }
        catch (const CEGUI::Exception& e)
        {
            std::printf("%s\n", e.getMessage().c_str());
            // Leaves before StartGui, so there is no library to feed or to destroy later.
            return;
        }
        StartGui();
    }

    // Creates the library, points its resource groups at the data folders and loads the scheme,
    // font and cursor. A failure in System::create leaves m_hasGui unset, while a later one is
    // only printed and the GUI stays in use with what was loaded so far.
    void UIManager::StartGui()
    {
        // The library's own copy of every error on standard error would double ours.
        CEGUI::Exception::setStdErrEnabled(false);
        try
        {
            const std::string userFolder = Platform::UserDataFolder();
            if (userFolder.empty())
            {
                std::fprintf(stderr, "The per-user data folder cannot be named (set XDG_DATA_HOME or HOME).\n");
                std::exit(1);
            }
            const std::string gameFolder = userFolder + "Thistlewick/";
            // The folder has to exist before System::create opens the log file in it.
            Platform::CreateFolder(gameFolder);

            // Both defaults are read while the system is being created, so they must be set before
            // that call.
            CEGUI::System::setDefaultXMLParserName("ExpatParser");
            CEGUI::System::setDefaultImageCodecName("SILLYImageCodec");
            CEGUI::System::create(*m_renderer, nullptr, nullptr, nullptr, nullptr, "", gameFolder + "CEGUI.log");
            // Set as soon as the system exists, so that the destructor destroys it even if a step
            // below throws.
            m_hasGui = true;

            // No resource provider was passed to create, so the system made its own
            // DefaultResourceProvider, which is what makes this cast valid.
            auto* provider = static_cast<CEGUI::DefaultResourceProvider*>(
                CEGUI::System::getSingleton().getResourceProvider());
            const std::string dataRoot = Engine::GetLevelFolder() + "Resources\\datafiles\\";
            for (const GroupFolder& entry : kGroupFolders)
            {
                std::string folder = Platform::ResolvePath(dataRoot + entry.folder);
                // File names are appended to this folder, so it needs the closing slash. An empty
                // result stays empty, as a lone slash would mean the root of the file system.
                if (!folder.empty() && folder.back() != '/')
                    folder += '/';
                provider->setResourceGroupDirectory(entry.group, folder);
            }

            CEGUI::ImageManager::setImagesetDefaultResourceGroup("imagesets");
            CEGUI::Font::setDefaultResourceGroup("fonts");
            CEGUI::Scheme::setDefaultResourceGroup("schemes");
            CEGUI::WidgetLookManager::setDefaultResourceGroup("looknfeels");
            CEGUI::WindowManager::setDefaultResourceGroup("layouts");
            CEGUI::ScriptModule::setDefaultResourceGroup("lua_scripts");

            CEGUI::XMLParser* parser = CEGUI::System::getSingleton().getXMLParser();
            // Only some XML parsers have this property, and setting an unknown one throws.
            if (parser->isPropertyPresent("SchemaDefaultResourceGroup"))
                parser->setProperty("SchemaDefaultResourceGroup", "schemas");

            CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme", "schemes", CEGUI::XREA_RETURN);
            CEGUI::FontManager::getSingleton().createFromFile("ComicSans-12.font", "fonts", CEGUI::XREA_RETURN);

            // These names refer to what the scheme and font files above defined, so the files come
            // first.
            Context().setDefaultFont("ComicSans-12");
            Context().getMouseCursor().setDefaultImage("TaharezLook/MouseArrow");
            Context().setDefaultTooltipType("TaharezLook/Tooltip");
        }
        catch (const CEGUI::Exception& e)
        {
            std::printf("%s\n", e.getMessage().c_str());
        }
    }

    // Takes things down in reverse order of need: screens hold GUI windows and connections, the
    // system draws through the renderer, and the renderer goes last.
    UIManager::~UIManager()
    {
        for (auto& screen : m_screens)
            screen.reset();
        m_screens.clear();
        if (m_hasGui)
            CEGUI::System::destroy();
        if (m_renderer)
            Platform::DestroyGuiRenderer(*m_renderer);
    }

    void UIManager::Append(std::unique_ptr<UIScreen> screen, ScreenId id)
    {
        // The size before the push is the position the screen is about to get: the first one
        // appended gets 0.
        m_screenIndex[static_cast<int>(id)] = static_cast<int>(m_screens.size());
        m_screens.push_back(std::move(screen));
    }

    // The order here fixes only the list positions, which the index table translates from ids:
    // Loading lands at 1 and TeamLogo at 6. The final call finds no current screen, so it only
    // loads.
    void UIManager::Initialize()
    {
        Append(std::make_unique<CorvaneLogoScreen>(this), ScreenId::CorvaneLogo);
        Append(std::make_unique<LoadingScreen>(this), ScreenId::Loading);
        Append(std::make_unique<MainMenuScreen>(this), ScreenId::MainMenu);
        Append(std::make_unique<GameScreen>(this), ScreenId::Game);
        Append(std::make_unique<SettingsScreen>(this), ScreenId::Settings);
        Append(std::make_unique<ControlsScreen>(this), ScreenId::Controls);
        Append(std::make_unique<TeamLogoScreen>(this), ScreenId::TeamLogo);
        Append(std::make_unique<CreditsScreen>(this), ScreenId::Credits);
        Append(std::make_unique<WinScreen>(this), ScreenId::Win);
        Append(std::make_unique<LoseScreen>(this), ScreenId::Lose);
        ChangeScreen(ScreenIndex(ScreenId::CorvaneLogo));
    }

    UIScreen* UIManager::Screen(ScreenId id) const
    {
        const int index = ScreenIndex(id);
        return index < 0 ? nullptr : m_screens[index].get();
    }

    // Time goes to the library first and then to the current screen. That screen may change
    // m_current during its own Update; the object stays alive because m_screens owns it.
    void UIManager::Update(float dt)
    {
        if (!m_hasGui)
            return;
        try
        {
            CEGUI::System::getSingleton().injectTimePulse(dt);
            Context().injectTimePulse(dt);
            if (m_current)
                m_current->Update(dt);
        }
        catch (const CEGUI::Exception& e)
        {
            // A screen's own steps outside ChangeScreen (a return to the previous screen) met bad
            // GUI data; the frame goes on.
            ReportGuiError("screen update", e);
        }
    }

    void UIManager::Shutdown()
    {
        if (m_current && m_hasGui)
        {
            try
            {
                m_current->Unload();
            }
            catch (const CEGUI::Exception& e)
            {
                ReportGuiError("shut-down", e);
            }
        }
    }

    // Takes a position in m_screens, not a ScreenId. The old screen is unloaded before the new one
    // loads, and a CEGUI error in either step is reported here and does not reach the caller.
    void UIManager::ChangeScreen(int listIndex)
    {
        if (listIndex == -1)
            return;
        if (listIndex < 0 || listIndex >= static_cast<int>(m_screens.size()))
            return; // callers pass entries of the screen index table only
        try
        {
            if (m_current)
            {
                // Going from Game to Credits leaves Game here, which is where ReturnToPrevious
                // then leads.
                m_previous = m_current;
                if (m_hasGui)
                    m_current->Unload();
            }
            // Set before Load, so a screen whose Load throws is still the current one and gets the
            // next Update.
            m_current = m_screens[listIndex].get();
            if (m_hasGui)
                m_current->Load();
        }
        catch (const CEGUI::Exception& e)
        {
            ReportGuiError("screen change", e);
        }
    }

    // Swaps the two pointers, so only one step is remembered: from Settings opened by the main
    // menu it goes to the menu, and a second call would go to Settings again. With no previous
    // screen the current one becomes null. CEGUI errors pass to the caller, and Update catches
    // them.
    void UIManager::ReturnToPrevious()
    {
        UIScreen* const back = m_previous;
        m_previous = m_current;
        if (m_previous && m_hasGui)
            m_previous->Unload();
        m_current = back;
        if (m_current && m_hasGui)
            m_current->Load();
    }

    void UIManager::RenderUI()
    {
        if (!m_hasGui)
            return;
        // A scene that did not begin must not be ended, hence the return before EndScene.
        if (!m_services->BeginScene())
            return;
        try
        {
            GuiArea area;
            if (m_services->GetGuiArea(area))
                FollowArea(area);
            CEGUI::System::getSingleton().renderAllGUIContexts();
        }
        catch (const CEGUI::Exception& e)
        {
            ReportGuiError("drawing", e);
        }
        // Outside the try block, so the scene is closed even when drawing threw a CEGUI exception.
        m_services->EndScene();
    }

    // Fits the GUI to a part of the window. An unchanged area costs nothing, and an empty one, as
    // a minimised window may give, keeps the last good layout.
    void UIManager::FollowArea(const GuiArea& area)
    {
        if (!m_hasGui || area == m_area || area.width <= 0 || area.height <= 0)
            return;
        m_area = area;
        const float x = static_cast<float>(area.x), w = static_cast<float>(area.width);
        const float h = static_cast<float>(area.height);
        CEGUI::System& system = CEGUI::System::getSingleton();
        system.notifyDisplaySizeChanged(CEGUI::Sizef(w, h));
        // The GL renderer takes its target's corner as GL's viewport corner: from the window's bottom.
        const float bottom = static_cast<float>(area.windowHeight - area.y - area.height);
        // Comes after the size notification, which makes the renderer resize this same target. In
        // a window 1000 high, an area at y 0 with height 900 gets the bottom corner 100.
        system.getRenderer()->getDefaultRenderTarget().setArea(CEGUI::Rectf(x, bottom, x + w, bottom + h));
    }

    // The code must already be a CEGUI scan code, since the cast translates nothing.
    void UIManager::InjectKeyDown(uint32_t keyCode)
    {
        if (m_hasGui)
            Context().injectKeyDown(static_cast<CEGUI::Key::Scan>(keyCode));
    }

    void UIManager::InjectKeyUp(uint32_t keyCode)
    {
        if (m_hasGui)
            Context().injectKeyUp(static_cast<CEGUI::Key::Scan>(keyCode));
    }

    // Text arrives here separately from key presses, as a Unicode code point.
    void UIManager::InjectChar(uint32_t codePoint)
    {
        if (m_hasGui)
            Context().injectChar(codePoint);
    }

    void UIManager::InjectMousePosition(float x, float y)
    {
        if (m_hasGui)
            Context().injectMousePosition(x, y);
    }

    // Takes window coordinates and makes them relative to the area last set by FollowArea: with
    // its corner at (240, 0), the point (300, 50) becomes (60, 50).
    void UIManager::InjectWindowMousePosition(float x, float y)
    {
        InjectMousePosition(x - static_cast<float>(m_area.x), y - static_cast<float>(m_area.y));
    }

    void UIManager::InjectMouseButtonDown(Engine::GuiMouseButton button)
    {
        if (m_hasGui)
            Context().injectMouseButtonDown(ToGuiButton(button));
    }

    void UIManager::InjectMouseButtonUp(Engine::GuiMouseButton button)
    {
        if (m_hasGui)
            Context().injectMouseButtonUp(ToGuiButton(button));
    }

    void UIManager::InjectMouseWheelChange(float notches)
    {
        if (m_hasGui)
            Context().injectMouseWheelChange(notches);
    }

    void UIManager::GetMouseCursor(float& x, float& y) const
    {
        // Without a GUI the caller gets (0, 0) and not untouched variables.
        x = y = 0.0f;
        if (!m_hasGui)
            return;
        const CEGUI::Vector2f position = Context().getMouseCursor().getPosition();
        x = position.d_x;
        y = position.d_y;
    }
}
