// Scene drawing: one display list per mesh, compiled at load with face normals and scaled
// texture coordinates; at draw time each node pushes the matrix, applies its animation, draws
// its mesh (texture bind and enable, or disable) and its children, and pops. A mesh whose box
// lies outside the view skips its list, and a closed mesh is drawn with its hidden side culled.
// Neither changes a pixel: what is left out lies outside the view volume, or behind the near
// side of its own closed surface, where the depth test would have rejected it or (on a tie of
// depths, its face drawn later) shown a face that turns away from the viewer.
#include <GL/gl.h>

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

void Mesh::Draw(SceneDrawPass& pass) const {
    if (material != nullptr) {
        material->texture.Bind();
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (pass.view != nullptr && !bounds.Empty()) {
        float modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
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
    ViewVolume view;
    if (culling && !roots.empty()) {
        view = ViewVolume::FromCurrentState();
        pass.view = &view;
    }
    for (const SceneNode& root : roots) root.Draw(sceneMs, pass);
    return pass.counts;
}
