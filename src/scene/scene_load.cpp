// Scene::Load: parse the file, load every material's texture from the scenes folder (each name
// once), compile the display lists; Scene::Release gives them back. Both need a current GL
// context.
#include <GL/gl.h>

#include <map>
#include <string>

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
    std::map<std::string, const Texture*> loaded;  // by texture name
    for (Material& material : materials) {
        // Relative to the folder entered by the first material; later calls fail and leave the
        // working directory in the scenes folder.
        platform::SetWorkingDirectory("./data/scenes/");
        const auto found = loaded.find(material.textureName);
        if (found != loaded.end()) {
            material.texture = found->second;
            continue;
        }
        Texture& texture = textures.emplace_back();
        if (material.textureNameRefused) {
            texture.LoadFallback();
        } else {
            texture.Load(material.textureName.c_str());
        }
        material.texture = &texture;
        loaded.emplace(material.textureName, &texture);
    }
    for (SceneNode& root : roots) root.BuildLists();
}

void Scene::Release() {
    roots.clear();  // each mesh deletes its display list
    materials.clear();
    textures.clear();  // each texture deletes its name
}
