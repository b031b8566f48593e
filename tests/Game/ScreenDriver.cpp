/*
 * Finds a program's window on an X display, reads its pixels and sends input through Xlib and
 * XTEST. The constructor opens the connection; FindWindow must then match a window before Capture
 * or RequestClose does anything, since both use the window it keeps. Pointer positions are added
 * to the rectangle stored by that same lookup, so a window that moves later needs a new lookup.
 * Keys and clicks go to the server and name no window. Protocol errors land in one global code,
 * which the lookup and the capture clear first and test last.
 */
#include "ScreenDriver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace GameTest
{
    namespace
    {
        // A window that goes away between the lookup and the read raises BadWindow or BadMatch;
        // the default handler would end the test program. The failed call reports it instead.
        int g_lastError = 0;
        // Xlib ignores the value returned here. The handler is set for the whole process, so every
        // connection shares g_lastError.
        int RecordError(Display*, XErrorEvent* event)
        {
            g_lastError = event->error_code;
            return 0;
        }
    }

    // Keeps the Xlib types out of the header. The window stays 0 until a lookup matches.
    struct ScreenDriver::Connection
    {
        Display* display = nullptr;
        Window window = 0;
    };

    ScreenDriver::ScreenDriver(const std::string& display) : m_x(std::make_unique<Connection>())
    {
        XSetErrorHandler(RecordError);
        m_x->display = XOpenDisplay(display.c_str());
        if (!m_x->display)
        {
            m_error = "cannot connect to the X display " + display;
            return;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_x->display, &event, &error, &major, &minor))
            m_error = "the X display " + display + " has no XTEST extension";
    }

    ScreenDriver::~ScreenDriver()
    {
        if (m_x->display)
            XCloseDisplay(m_x->display);
    }

    bool ScreenDriver::Ready() const { return m_x->display && m_error.empty(); }

    bool ScreenDriver::FindWindow(const std::string& title)
    {
        if (!Ready())
            return false;
        Display* d = m_x->display;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        g_lastError = 0;
        // Only direct children of the root are searched, which is where top-level windows sit when
        // no window manager wraps them in frames.
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
            return false;
        bool found = false;
        for (unsigned int i = 0; i < count && !found; ++i)
        {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (!XFetchName(d, children[i], &name) || !name)
                continue;
            const bool titled = title == name;
            XFree(name);
            if (!titled || !XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            m_x->window = children[i];
            // The parent is the root window, so these coordinates are also screen positions.
            m_rect = {attributes.x, attributes.y, attributes.width, attributes.height};
            found = true;
        }
        if (children)
            XFree(children);
        // An error on any child during the walk fails the lookup, even if the title was matched;
        // the next call starts with the code cleared.
        return found && g_lastError == 0;
    }

    bool ScreenDriver::Capture(Frame& frame)
    {
        if (!Ready() || !m_x->window)
            return false;
        Display* d = m_x->display;
        g_lastError = 0;
        XWindowAttributes attributes;
        // The size is read anew for each capture, because XGetImage raises BadMatch for an area
        // that reaches past the window or for a window that is not viewable.
        if (!XGetWindowAttributes(d, m_x->window, &attributes) || attributes.map_state != IsViewable)
            return false;
        XImage* image = XGetImage(d, m_x->window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        frame.width = image->width;
        frame.height = image->height;
        frame.rgb.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3);
        // A 24-bit visual's masks: 0xff0000, 0xff00, 0xff.
        size_t i = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                // For example, pixel 0x28BEF0 is stored as the three bytes 40, 190, 240.
                const unsigned long pixel = XGetPixel(image, x, y);
                frame.rgb[i++] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
                frame.rgb[i++] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
                frame.rgb[i++] = static_cast<uint8_t>(pixel & image->blue_mask);
            }
        XDestroyImage(image);
        return g_lastError == 0;
    }

    void ScreenDriver::KeyDown(const std::string& key)
    {
        if (!Ready())
            return;
        const KeyCode code = XKeysymToKeycode(m_x->display, XStringToKeysym(key.c_str()));
        XTestFakeKeyEvent(m_x->display, code, True, CurrentTime);
        // Xlib buffers requests: without the flush the key press could stay in this process while
        // the caller sleeps.
        XFlush(m_x->display);
    }

    void ScreenDriver::KeyUp(const std::string& key)
    {
        if (!Ready())
            return;
        const KeyCode code = XKeysymToKeycode(m_x->display, XStringToKeysym(key.c_str()));
        XTestFakeKeyEvent(m_x->display, code, False, CurrentTime);
        XFlush(m_x->display);
    }

    void ScreenDriver::TapKey(const std::string& key)
    {
        KeyDown(key);
        // A program that samples key state once per frame could miss a press and release sent back
        // to back.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        KeyUp(key);
    }

    void ScreenDriver::MovePointer(int x, int y)
    {
        if (!Ready())
            return;
        Display* d = m_x->display;
        const int screen = DefaultScreen(d);
        // A move to the very spot the pointer already holds makes no motion event: come from one
        // pixel aside, so that the game's GUI always hears where the pointer is.
        XTestFakeMotionEvent(d, screen, m_rect.x + x - 1, m_rect.y + y, CurrentTime);
        // With the window at (480, 270), client position (640, 360) gives x 1119 and then 1120,
        // both at y 630.
        XTestFakeMotionEvent(d, screen, m_rect.x + x, m_rect.y + y, CurrentTime);
        XFlush(d);
    }

    void ScreenDriver::Click(int x, int y)
    {
        if (!Ready())
            return;
        MovePointer(x, y);
        // Gives the program time to handle the move before the button goes down there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Display* d = m_x->display;
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
    }

    void ScreenDriver::RequestClose()
    {
        if (!Ready() || !m_x->window)
            return;
        Display* d = m_x->display;
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = m_x->window;
        event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With no event mask the server sends the event to the client that created the window.
        // Nothing here waits for that client to act on it.
        XSendEvent(d, m_x->window, False, NoEventMask, &event);
        XFlush(d);
    }
}
