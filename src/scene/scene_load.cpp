// Scene::Load: parse the file, load every material's texture from the scenes folder, compile
// the display lists; Scene::Release gives them back. Both need a current GL context.
#include <GL/gl.h>

#include "platform/platform.h"
#include "scene/scene.h"

namespace {

// Every node pushes one modelview matrix while it is drawn; the show's own set-up (the
// routines, the big screen) may hold up to two more, the camera pushes none.
constexpr GLint kStackMargin = 2;

std::uint32_t NodeDepthLimit() {
    GLint depth = static_cast<GLint>(kPortableNodeDepth) + kStackMargin;  // the least GL holds
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &depth);
    return depth > kStackMargin + 1 ? static_cast<std::uint32_t>(depth - kStackMargin) : 1;
}

}  // namespace

void Scene::Load(const char* path) {
    Parse(path, NodeDepthLimit());
    for (Material& material : materials) {
        // Relative to the folder entered by the first material; later calls fail and leave the
        // working directory in the scenes folder.
        platform::SetWorkingDirectory("./data/scenes/");
        if (material.textureNameRefused) {
            material.texture.LoadFallback();
        } else {
            material.texture.Load(material.textureName.c_str());
        }
    }
    for (SceneNode& root : roots) root.BuildLists();
}

void Scene::Release() {
    roots.clear();      // each mesh deletes its display list
    materials.clear();  // each material's texture deletes its name
}
