// Scene drawing: one display list per mesh, compiled at load with face normals and scaled
// texture coordinates; at draw time each node pushes the matrix, applies its animation, draws
// its mesh (texture bind and enable, or disable) and its children, and pops.
// What the picture does not need is left out: a mesh whose box lies outside the view skips its
// list, a closed mesh is drawn with its hidden side culled, and, where the depth test keeps the
// nearest surface, meshes are drawn nearest first, so that the depth test rejects the pixels
// of those behind them before they are textured and lit. What is left out lies outside the
// view volume or behind the near side of its own closed surface, where the depth test rejected
// it anyway, except on a tie of depths: there a face turned away from the viewer could win
// over the face in front of it, a dark speck along the edges of closed meshes that culling
// removes. Two meshes change places only when no depth value of one can equal one of the
// other, so every tie between meshes is settled in the file's order as before.
#include <GL/gl.h>

#include <algorithm>
#include <array>

#include "scene/scene.h"
#include "scene/view_volume.h"

void Mesh::BuildList() {
    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const MeshFace& face : faces) {
        glNormal3f(face.normal.x, face.normal.y, face.normal.z);
        for (int k = 0; k < 3; ++k) {
            // Without a material nothing is textured, so no coordinate is needed; a material
            // without coordinates in the mesh shows its texture at (0, 0).
            if (material != nullptr) {
                if (texCoords.empty()) {
                    glTexCoord2f(0.0f, 0.0f);
                } else {
                    const TexCoord& t = texCoords[face.texCoordIndex[k]];
                    glTexCoord2f(t.u * material->uScale, t.v * material->vScale);
                }
            }
            const Vec3& p = vertices[face.vertexIndex[k]];
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
    glEndList();
}

void Mesh::ReleaseList() {
    if (displayList == 0) return;
    glDeleteLists(displayList, 1);
    displayList = 0;
}

namespace {

// A mesh to draw: its node and the node's ancestors (root first), the modelview they give it
// and the depths it can reach.
struct MeshDraw {
    std::vector<const SceneNode*> path;
    std::array<float, 16> modelview;
    DepthSpan depths;
};

// Walks the subtree as SceneNode::Draw does and records every mesh instead of drawing it; the
// matrix stack is left as found.
void Gather(const SceneNode& node, float sceneMs, std::vector<const SceneNode*>& path,
            std::vector<MeshDraw>& draws) {
    path.push_back(&node);
    if (node.animation) {
        glPushMatrix();
        node.animation->Apply(sceneMs);
    }
    if (node.mesh() != nullptr) {
        draws.push_back({path, {}, {}});
        glGetFloatv(GL_MODELVIEW_MATRIX, draws.back().modelview.data());
    }
    for (const SceneNode& child : node.children) Gather(child, sceneMs, path, draws);
    if (node.animation) glPopMatrix();
    path.pop_back();
}

// The file's order with each mesh moved ahead of the meshes that lie wholly behind it, one
// place at a time, stopping at the first that does not. Only meshes with disjoint depth spans
// change places, so no two meshes that could tie on a depth swap.
std::vector<std::size_t> NearestFirst(const std::vector<MeshDraw>& draws) {
    std::vector<std::size_t> order;
    order.reserve(draws.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
        order.push_back(i);
        for (std::size_t k = order.size() - 1; k > 0; --k) {
            if (!(draws[i].depths.farthest < draws[order[k - 1]].depths.nearest)) break;
            std::swap(order[k - 1], order[k]);
        }
    }
    return order;
}

}  // namespace

void Mesh::SetUpTexturing() const {
    if (material != nullptr) {
        // Before Load a material has no texture yet: name 0, as an empty Texture binds.
        if (material->texture != nullptr) {
            material->texture->Bind();
        } else {
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void Mesh::Draw(SceneDrawPass& pass, const float* modelview) const {
    SetUpTexturing();
    if (pass.view != nullptr && !bounds.Empty()) {
        float current[16];
        if (modelview == nullptr) {
            glGetFloatv(GL_MODELVIEW_MATRIX, current);
            modelview = current;
        }
        if (pass.view->Excludes(modelview, bounds)) {
            ++pass.counts.meshesOutsideView;
            return;
        }
        if (hiddenSide != HiddenSide::kNone &&
            pass.view->AllowsFaceCulling(modelview, closedBounds)) {
            // Mirrored, the faces that look at the viewer are clockwise on screen.
            const bool mirrored = pass.view->Mirrors(modelview);
            if (mirrored) glFrontFace(GL_CW);
            if (hiddenSide == HiddenSide::kFront) glCullFace(GL_FRONT);
            glEnable(GL_CULL_FACE);
            glCallList(displayList);
            glDisable(GL_CULL_FACE);
            if (hiddenSide == HiddenSide::kFront) glCullFace(GL_BACK);
            if (mirrored) glFrontFace(GL_CCW);
            ++pass.counts.meshesDrawn;
            ++pass.counts.meshesFaceCulled;
            return;
        }
    }
    glCallList(displayList);
    ++pass.counts.meshesDrawn;
}

void SceneNode::BuildLists() {
    if (Mesh* m = mesh()) {
        m->MeasureShape();
        m->BuildList();
    }
    for (SceneNode& child : children) child.BuildLists();
}

void SceneNode::Draw(float sceneMs, SceneDrawPass& pass) const {
    if (animation) {
        glPushMatrix();
        animation->Apply(sceneMs);
    }
    if (const Mesh* m = mesh()) m->Draw(pass);
    for (const SceneNode& child : children) child.Draw(sceneMs, pass);
    if (animation) glPopMatrix();
}

SceneDrawCounts Scene::Draw(float sceneMs) const {
    SceneDrawPass pass;
    if (!culling || roots.empty()) {
        for (const SceneNode& root : roots) root.Draw(sceneMs, pass);
        return pass.counts;
    }
    const ViewVolume view = ViewVolume::FromCurrentState();
    pass.view = &view;
    if (!view.KeepsNearest()) {
        for (const SceneNode& root : roots) root.Draw(sceneMs, pass);
        return pass.counts;
    }

    std::vector<MeshDraw> draws;
    std::vector<const SceneNode*> path;
    for (const SceneNode& root : roots) Gather(root, sceneMs, path, draws);
    if (draws.empty()) return pass.counts;
    const Mesh* lastMesh = draws.back().path.back()->mesh();
    // Meshes outside the view take no part in the order; they draw nothing.
    std::vector<MeshDraw> visible;
    visible.reserve(draws.size());
    for (MeshDraw& d : draws) {
        const MeshBox& bounds = d.path.back()->mesh()->bounds;
        if (view.Excludes(d.modelview.data(), bounds)) {
            ++pass.counts.meshesOutsideView;
            continue;
        }
        d.depths = view.Depths(d.modelview.data(), bounds);
        visible.push_back(std::move(d));
    }
    const std::vector<std::size_t> order = NearestFirst(visible);
    for (const std::size_t i : order) {
        // The matrix is built again by the same calls as in the walk, not loaded from the copy
        // read back: GL derives the normal matrix by a route that depends on how the matrix
        // was made, and a loaded one would light some pixels a step differently.
        const MeshDraw& d = visible[i];
        glPushMatrix();
        for (const SceneNode* node : d.path) {
            if (node->animation) node->animation->Apply(sceneMs);
        }
        d.path.back()->mesh()->Draw(pass, d.modelview.data());
        glPopMatrix();
    }
    std::size_t earliestAfter = order.size();
    for (std::size_t k = order.size(); k-- > 0;) {
        if (earliestAfter < order[k]) ++pass.counts.meshesDrawnEarly;
        earliestAfter = std::min(earliestAfter, order[k]);
    }
    // Texturing as the walk leaves it: set up by the file's last mesh.
    lastMesh->SetUpTexturing();
    return pass.counts;
}
