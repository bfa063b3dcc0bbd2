// Loading all content in its fixed order, then starting the clock.
#include "demo/content.h"

#include <GL/gl.h>

#include "demo/demo_clock.h"

void LoadContent() {
    SetUpLighting();
    ShowClock.Start();
}

void SetUpLighting() {
    // The modelview matrix is the identity here, so the light sits at the eye for the whole show.
    const GLfloat position[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
}
