// Scene drawing: one display list per mesh, compiled at load with face normals and scaled
// texture coordinates; at draw time each node pushes the matrix, applies its animation, draws
// its mesh (texture bind and enable, or disable) and its children, and pops.
#include <GL/gl.h>

#include "scene/scene.h"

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

void Mesh::Draw() const {
    if (material != nullptr) {
        material->texture.Bind();
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glCallList(displayList);
}

void SceneNode::BuildLists() {
    if (Mesh* m = mesh()) m->BuildList();
    for (SceneNode& child : children) child.BuildLists();
}

void SceneNode::Draw(float sceneMs) const {
    if (animation) {
        glPushMatrix();
        animation->Apply(sceneMs);
    }
    if (const Mesh* m = mesh()) m->Draw();
    for (const SceneNode& child : children) child.Draw(sceneMs);
    if (animation) glPopMatrix();
}

void Scene::Draw(float sceneMs) const {
    for (const SceneNode& root : roots) root.Draw(sceneMs);
}
