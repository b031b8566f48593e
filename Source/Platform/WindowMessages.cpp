/*
 * Turns SDL events into the game's messages, handed out one per call of PollMessage. Most events
 * become a single message through Translate. A text event can hold several characters, so
 * QueueText splits it into a pending queue, which PollMessage empties before it asks SDL for
 * another event; this keeps typed text in its place among the other input. The queue is shared
 * without a lock, so polling belongs on one thread.
 */
#include "Platform/WindowMessages.h"

#include "Platform/KeyCodes.h"

#include <SDL.h>

#include <deque>

namespace Platform
{
    namespace
    {
        // Text arrives as UTF-8 strings; they become one message per code point.
        std::deque<WindowMessage>& Pending()
        {
            static std::deque<WindowMessage> pending;
            return pending;
        }

        // Decodes well-formed UTF-8; a broken sequence yields U+FFFD for its first byte and goes on.
        void QueueText(uint32_t windowId, const char* text)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(text);
            while (*p)
            {
                uint32_t cp = *p;
                // The lead byte's top bits tell how many bytes follow: 0xC3 shifted right by 5 is
                // 6, so one follows. A stray continuation byte or an impossible lead gives -1.
                int extra = cp < 0x80 ? 0 : (cp >> 5) == 0x6 ? 1 : (cp >> 4) == 0xE ? 2 : (cp >> 3) == 0x1E ? 3 : -1;
                bool ok = extra >= 0;
                if (ok && extra > 0)
                {
                    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3
                    // following bytes. For C3 A9 that leaves 3, and the loop makes (3 << 6) | 0x29
                    // = 0xE9.
                    cp &= 0x3Fu >> extra;
                    for (int i = 1; i <= extra; ++i)
                    {
                        // The closing zero fails this test as well, so a sequence cut short never
                        // reads past the end of the string.
                        if ((p[i] & 0xC0) != 0x80)
                        {
                            ok = false;
                            break;
                        }
                        cp = (cp << 6) | (p[i] & 0x3F);
                    }
                }
                WindowMessage m;
                m.kind = MessageKind::Char;
                m.windowId = windowId;
                m.character = ok ? cp : 0xFFFD;
                Pending().push_back(m);
                // After a broken sequence only one byte is skipped, so a good character right
                // behind it is still decoded.
                p += ok ? extra + 1 : 1;
            }
        }

        bool ButtonOf(uint8_t sdlButton, MouseButton& button)
        {
            switch (sdlButton)
            {
            case SDL_BUTTON_LEFT: button = MouseButton::Left; return true;
            case SDL_BUTTON_RIGHT: button = MouseButton::Right; return true;
            case SDL_BUTTON_MIDDLE: button = MouseButton::Middle; return true;
            // Other buttons, such as the side ones, make Translate return false, and the event is
            // dropped.
            default: return false;
            }
        }

        // Translates one SDL event; false for events the game has no message for.
        bool Translate(const SDL_Event& e, WindowMessage& m)
        {
            switch (e.type)
            {
            case SDL_QUIT:
                m.kind = MessageKind::Close;
                m.windowId = 0;
                return true;
            case SDL_WINDOWEVENT:
                m.windowId = e.window.windowID;
                switch (e.window.event)
                {
                case SDL_WINDOWEVENT_CLOSE: m.kind = MessageKind::Close; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: m.kind = MessageKind::Activate; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST: m.kind = MessageKind::Deactivate; return true;
                case SDL_WINDOWEVENT_EXPOSED: m.kind = MessageKind::Paint; return true;
                default: return false;
                }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                m.kind = e.type == SDL_KEYDOWN ? MessageKind::KeyDown : MessageKind::KeyUp;
                m.windowId = e.key.windowID;
                m.key = DikFromScancode(e.key.keysym.scancode);
                return true;
            case SDL_TEXTINPUT:
                QueueText(e.text.windowID, e.text.text);
                // False although text was queued: the characters are in Pending, where PollMessage
                // finds them on its next turn.
                return false;
            case SDL_MOUSEMOTION:
                m.kind = MessageKind::MouseMove;
                m.windowId = e.motion.windowID;
                m.x = static_cast<float>(e.motion.x);
                m.y = static_cast<float>(e.motion.y);
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                m.kind = e.type == SDL_MOUSEBUTTONDOWN ? MessageKind::ButtonDown : MessageKind::ButtonUp;
                m.windowId = e.button.windowID;
                return ButtonOf(e.button.button, m.button);
            case SDL_MOUSEWHEEL:
                m.kind = MessageKind::Wheel;
                m.windowId = e.wheel.windowID;
                // A flipped wheel reports its change with the sign reversed; negating it gives one
                // direction for both settings.
                m.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                // A purely sideways scroll has no vertical change and makes no message.
                return m.wheel != 0.0f;
            default:
                return false;
            }
        }
    }

    bool PollMessage(WindowMessage& message)
    {
        for (;;)
        {
            if (!Pending().empty())
            {
                message = Pending().front();
                Pending().pop_front();
                return true;
            }
            SDL_Event event;
            if (!SDL_PollEvent(&event))
                return false;
            // Translate may fill in part of a message and then return false, so it works on a
            // fresh one each turn and the caller's stays untouched.
            WindowMessage m;
            if (Translate(event, m))
            {
                message = m;
                return true;
            }
        }
    }
}
