/*
 * Restores the component from a level by reading one string, its name.
 */
#include "Graphics/GraphicsComponent.h"

#include "Engine/FileRW.h"

void GraphicsComponent::Deserialize(ZReader& reader) { reader.ReadString(m_name); }
