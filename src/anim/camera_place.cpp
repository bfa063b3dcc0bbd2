// Per-frame side of the camera routes: picking the camera for a scene time and multiplying
// its view onto the current OpenGL matrix (no push: the caller owns the matrix).
#include <GL/gl.h>

#include "anim/camera_route.h"

void CameraView::ApplyView() const {
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    glRotatef(pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(yaw, 0.0f, 1.0f, 0.0f);
    glTranslatef(-eye.x, -eye.y, -eye.z);
}

void CameraSet::Place(float sceneMs) {
    const std::int32_t i = CameraAt(sceneMs);
    if (i < 0) {
        return;
    }
    cameras[i].Update(sceneMs);
    cameras[i].ApplyView();
}
