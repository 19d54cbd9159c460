// How the game's things look to the renderer: a fruit, a knife skin and the run's props as the plain
// model descriptions the renderer builds meshes from (sizes, colours, a blade's outline per shape).
#pragma once

#include "engine/render/scene_view.h"
#include "game/level/skin.h"

class SliceableData;

engine::FruitMeshDesc FruitLook(const SliceableData& fruit);
engine::KnifeMeshDesc KnifeLook(const KnifeSkin& skin);
engine::BladeProfile BladeOf(KnifeShape shape);
// The board, the metal block, the finish line and the track segment, at the sizes of their templates.
engine::ModelDesc PropLook(engine::ModelKind kind);
