#pragma once
// The connections between systems that do not link each other.
//
// Game logic, the renderer, the factory and the level loader reach the systems above or beside
// them through small service slots and hooks (Logic::Services, GraphicsEngine::FrameHooks,
// Factory::Hooks). The engine object fills them once every system exists, before the user interface
// shows its first screen, and empties them before the systems are deleted, so no slot ever points
// at a freed system.

namespace Engine
{
    void ConnectSystems();
    void DisconnectSystems();
}
