/*
 * Rolls a fixed table of text up the screen while the camera steps through a fixed list of views.
 * Load makes the font once, then LoadSteps sets up camera, layout and measures and turns the table
 * into positioned lines. Update moves, draws and removes those lines, and an empty list is its
 * signal to leave, whether the roll has ended or loading failed early. Unload gives back the
 * camera and layout but keeps the font for the next visit.
 */
#include "UI/CreditsScreen.h"

#include "UI/GameServices.h"
#include "UI/GuiSteps.h"
#include "UI/UIManager.h"

#include "Engine/Timer.h"

#include <CEGUI/CEGUI.h>

namespace GUI
{
    namespace
    {
        // Counted in Update calls, not time: at 60 updates a second a view lasts about 3.3
        // seconds.
        constexpr int kFramesPerView = 200;
        constexpr float kScrollStep = 0.05f; // seconds
        // On a display 600 pixels high the last line starts at 600 + 1230 = 1830 and needs 915
        // steps to reach the top, so the roll takes at least 45.75 seconds.
        constexpr float kRisePerStep = 2.0f; // pixels

        // Position x, y, z, then yaw and pitch. LoadSteps shows the first view, Update the
        // following ones in this order.
        constexpr CameraWaypoint kViews[] = {
            {-351.0f, 1205.0f, 5407.0f, -3.33f, -0.27f},
            {-2047.21f, 839.145f, -4254.72f, -3.55f, 0.326f},
            {-1284.0f, 395.0f, 5053.0f, 0.98f, -0.22f},
            {-1194.0f, 608.0f, -3283.0f, 2.9f, -0.25f},
            {-1305.0f, 522.0f, 738.0f, -3.7f, 0.03f},
            {945.0f, 49.0f, 5800.0f, -4.1f, -0.16f},
        };

        // The four columns of the roll.
        enum class Kind { Notice, Heading, Role, Name };
        struct Entry
        {
            float offset; // pixels below the bottom edge
            Kind kind;
            const char* text;
        };
        // In roll order; a role comes before the name on its row.
        constexpr Entry kRoll[] = {
            {0, Kind::Notice, "Made at the Corvane School of Game Development."},
            {30, Kind::Heading, "CREDITS"},
            {90, Kind::Role, "President"},           {90, Kind::Name, "Maren Holloway"},
            {120, Kind::Role, "Instructors"},        {120, Kind::Name, "Desmond Arkwright"},
            {150, Kind::Name, "Priya Castellanos"},
            {180, Kind::Name, "Tobias Lindqvist"},
            {210, Kind::Role, "Game Designer"},      {210, Kind::Name, "Ines Okafor"},
            {240, Kind::Role, "Producer"},           {240, Kind::Name, "Callum Reyes"},
            {270, Kind::Role, "Technical Director"}, {270, Kind::Name, "Yuki Barrowman"},
            {330, Kind::Heading, "Programmers "},
            {390, Kind::Role, "Particle Systems"},   {390, Kind::Name, "Oskar Penhallow"},
            {420, Kind::Role, "Physics Systems"},    {420, Kind::Name, "Lena Moravec"},
            {450, Kind::Role, "Core Graphics"},      {450, Kind::Name, "Samir Quayle"},
            {510, Kind::Heading, "Programmers "},
            {570, Kind::Role, "Art Director"},       {570, Kind::Name, "Hazel Fairbairn"},
            {600, Kind::Role, "Artists "},           {600, Kind::Name, "Rowan Achterberg"},
            {630, Kind::Name, "Delphine Marsh"},
            {660, Kind::Name, "Kofi Brennan"},
            {690, Kind::Name, "Agnes Tolliver"},
            {720, Kind::Name, "Mateo Sandoval"},
            {780, Kind::Heading, "STUNT DOUBLES"},
            {810, Kind::Role, "Maren Holloway"},     {810, Kind::Name, "\"The Anvil\""},
            {840, Kind::Role, "Callum Reyes"},       {840, Kind::Name, "\"Rail Rat\""},
            {870, Kind::Role, "Ines Okafor"},        {870, Kind::Name, "\"Wallrunner\""},
            {900, Kind::Role, "Oskar Penhallow"},    {900, Kind::Name, "\"Sparks\""},
            {930, Kind::Role, "Lena Moravec"},       {930, Kind::Name, "\"Free Fall\""},
            {960, Kind::Role, "Hazel Fairbairn"},    {960, Kind::Name, "\"Thistle\""},
            {1050, Kind::Notice, "This Game Uses: FMOD Sound System"},
            {1080, Kind::Notice, "On this platform the sound is played through OpenAL Soft and libsndfile."},
            {1140, Kind::Notice, "This Game Uses: Crazy Eddie's GUI System (CEGUI), http://www.cegui.org.uk"},
            {1170, Kind::Notice, "CEGUI is copyright (C) Paul D Turner and the CEGUI Development Team, MIT licence."},
            {1230, Kind::Notice, "Thank you for playing Thistlewick!"},
        };

        const CEGUI::Colour kTextColour(1.0f, 0.7f, 0.0f, 1.0f);
    }

    CreditsScreen::CreditsScreen(UIManager* manager) : UIScreen(manager) { m_timer = std::make_unique<Timer>(); }

    // The font belongs to CEGUI's FontManager, so this class holds a plain pointer and never frees
    // it.
    void CreditsScreen::MakeFont()
    {
        // Its file is many megabytes: read when the credits are first shown, not at start-up.
        if (m_fontTried)
            return;
        // Set before the attempt, so a failure is not repeated on every visit. m_font then stays
        // null and the roll runs its course undrawn.
        m_fontTried = true;
        try
        {
            // ASM_Disabled keeps the font at 20 points whatever the display size, as the rows are
            // a fixed number of pixels apart. XREA_RETURN hands back a font already registered
            // under this name instead of throwing.
            m_font = &CEGUI::FontManager::getSingleton().createFreeTypeFont(
                "CreditsFont", 20.0f, true, "batang.ttf", "", CEGUI::ASM_Disabled, CEGUI::Sizef(640.0f, 480.0f),
                CEGUI::XREA_RETURN);
        }
        catch (const CEGUI::Exception& e)
        {
            ReportGuiError("CreditsFont", e);
        }
    }

    CreditsScreen::~CreditsScreen() = default;

    // Leaves the index one past the view shown. Load shows view 0 and leaves 1; update 200 shows
    // view 1; update 1000 shows view 5 and leaves 6, which Update wraps to 0 at update 1200. With
    // no waypoints it does nothing.
    void CreditsScreen::ApplyNextWaypoint()
    {
        if (m_nextWaypoint < 0 || m_nextWaypoint >= static_cast<int>(m_waypoints.size()))
            return;
        const CameraWaypoint& view = m_waypoints[m_nextWaypoint];
        m_manager->Services().SetActiveCameraView(view.m_x, view.m_y, view.m_z, view.m_yaw, view.m_pitch);
        ++m_nextWaypoint;
    }

    // Needs the measures LoadSteps takes from the display. It only appends, relying on Unload to
    // have emptied the list.
    void CreditsScreen::AppendLines()
    {
        for (const Entry& entry : kRoll)
        {
            // On a display 1200 wide, notices start at 10, roles at 200, headings at 450 and names
            // at 600.
            float x = 10.0f;
            switch (entry.kind)
            {
            case Kind::Notice: x = 10.0f; break;
            case Kind::Heading: x = m_thirdWidth + 50.0f; break;
            case Kind::Role: x = m_sixthWidth; break;
            case Kind::Name: x = m_thirdWidth + 200.0f; break;
            }
            m_lines.push_back(CreditLine{entry.text, x, m_height + entry.offset});
        }
    }

    void CreditsScreen::Load()
    {
        // Outside the try because it catches its own CEGUI errors: a missing font does not keep
        // the screen from loading.
        MakeFont();
        try
        {
            LoadSteps();
        }
        catch (const CEGUI::Exception& e)
        {
            // The rest of Load is skipped; with no lines the next Update returns.
            ReportGuiError("credits", e);
        }
    }

    void CreditsScreen::LoadSteps()
    {
        IGameServices& services = m_manager->Services();
        m_frame = 0;
        // Stored before the layout is touched, so Unload can remove the camera even if a later
        // step throws.
        m_camera = services.CreateCamera();

        m_nextWaypoint = 0;
        m_waypoints.assign(std::begin(kViews), std::end(kViews));
        ApplyNextWaypoint();

        ShowCursor();

        // Measured once per Load; lines already placed do not follow a later change of the display
        // size.
        const CEGUI::Sizef display = CEGUI::System::getSingleton().getRenderer()->getDisplaySize();
        m_thirdWidth = display.d_width / 3.0f;
        m_height = display.d_height;
        m_sixthWidth = display.d_width / 6.0f;
        m_elapsed = 0.0f;
        // Unload leaves this flag as it was, so without the reset a click from the last visit
        // would close the screen at once.
        m_return = false;

        m_root = LoadLayout("Credits.layout");

        CEGUI::Window* back = Child(m_root, "Root/Return");
        back->moveToFront();
        SubscribeButton(back, &m_return);

        m_root->moveToBack();
        m_timer->Resume();

        // Comes after the layout and the Return button, so an exception from either leaves the
        // list empty and Update leaves the screen.
        AppendLines();

        CEGUI::Window* background = Child(m_root, "Root/Background");
        background->disable();
        // Update writes the text straight into this window's geometry buffer, so whatever was in
        // it is cleared first.
        background->getGeometryBuffer().reset();
        m_background = background;
        Child(m_root, "Root/Bottom")->disable();
        Child(m_root, "Root/Top")->disable();

        SetSheet(m_root);
    }

    // The frame time passed in is ignored; m_timer paces the roll. The step that removes the last
    // line does not leave yet: the next Update finds the list empty.
    void CreditsScreen::Update(float)
    {
        ++m_frame;
        if (m_return || m_lines.empty())
        {
            m_manager->ReturnToPrevious();
            return;
        }
        m_elapsed += m_timer->Tick();

        if (m_frame % kFramesPerView == 0)
        {
            if (m_nextWaypoint == static_cast<int>(m_waypoints.size()))
                m_nextWaypoint = 0;
            ApplyNextWaypoint();
        }

        // One step at most per call: after a 0.2 second frame the lines still move just 2 pixels.
        if (m_elapsed >= kScrollStep)
        {
            CEGUI::GeometryBuffer* buffer = m_background ? &m_background->getGeometryBuffer() : nullptr;
            // The buffer keeps its contents between steps, so the text stays visible without
            // redrawing; each step must empty it or the old positions would remain beneath the
            // new.
            if (buffer)
                buffer->reset();
            const CEGUI::ColourRect colours(kTextColour);
            for (auto line = m_lines.begin(); line != m_lines.end();)
            {
                // Every line moves and is drawn, even below the bottom edge, where the clipper
                // hides it. Without a font or background the lines still move and expire, so the
                // screen still ends.
                line->m_y -= kRisePerStep;
                if (buffer && m_font)
                    m_font->drawText(*buffer, line->m_text, CEGUI::Vector2f(line->m_x, line->m_y),
                                     &m_background->getInnerRectClipper(), colours, 0.0f, 1.0f, 1.0f);
                // erase returns the following line, so the iterator advances only in the other
                // branch.
                if (line->m_y <= 0.0f)
                    line = m_lines.erase(line);
                else
                    ++line;
            }
            // CEGUI does not notice text put directly into a geometry buffer; marking the context
            // dirty makes it draw the change.
            if (m_background)
                m_background->getGUIContext().markAsDirty();
            m_elapsed = 0.0f;
        }
    }

    void CreditsScreen::Unload()
    {
        // -1 means no camera, so a second Unload, or one without a Load, removes nothing.
        if (m_camera != -1)
            m_manager->Services().RemoveCamera(m_camera);
        m_camera = -1;
        m_lines.clear();
        m_waypoints.clear();
        if (!m_timer->IsStopped())
            m_timer->Stop();
        // Points into the layout destroyed next, so it must not outlive it.
        m_background = nullptr;
        DestroyLayout(m_root);
    }
}
