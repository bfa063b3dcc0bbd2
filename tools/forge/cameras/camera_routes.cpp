// Camera work for the nine routes. A shot lists eye and target points that are keyed evenly
// over the shot's time (the show's spline is per segment, so even spacing keeps an even
// pace); each shot becomes one camera starting where the previous one ends. A route lasts as
// long as the routine that plays it (the show's table), and each shot takes its share of that.
#include "cameras/camera_routes.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cameras/key_spline.h"
#include "demo/show_timeline.h"
#include "scenes/hall_layout.h"

namespace forge::scenery {
namespace {

namespace L = layout;

// Turns hand-placed shots into timed camera routes and checks the finished routes.
// BuildCameraRoutes describes each route as Shots; Route scales their shares to the routine's
// length, and Spread gives the points of each shot times counted from the start of the route. The
// two Find functions work on the finished CameraRoute alone. They take a camera's end from the
// start of the next one, or from lengthMs for the last, so the cameras must stay in playing order.
struct Shot {
    std::uint32_t share;  // of the route's length, out of the sum of its shots' shares
    std::vector<Vec3> eye;
    std::vector<Vec3> target;
};

// Three points from 1000 ms over 500 ms get the times 1000, 1250 and 1500. An empty list gives no
// keys, which FindTimingProblems reports.
std::vector<VectorKey> Spread(const std::vector<Vec3>& points, std::uint32_t startMs,
                              std::uint32_t lengthMs) {
    std::vector<VectorKey> keys;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A single point takes the start time, since n - 1 would be a division by zero. The
        // division rounds down, but for the last point i equals n - 1, so it lands exactly on the
        // end of the shot.
        const std::uint32_t t =
            n == 1 ? startMs : startMs + static_cast<std::uint32_t>(lengthMs * i / (n - 1));
        keys.push_back({t, points[i]});
    }
    return keys;
}

// The route as long as its routine, with that routine's own scene (for the keep-out check).
CameraRoute Route(CameraRouteIndex index, const std::vector<Shot>& shots) {
    const int routine = RoutineOfRoute(index);
    const int ownScene = ShowRoutines[routine].ownScene;
    const auto lengthMs = static_cast<std::uint32_t>(RoutineLengthMs(routine));
    // ownScene is an index into the file names, so kNone has to be caught before the lookup. The
    // cameras start empty and are added below.
    CameraRoute route{
        CameraRouteNames[index], lengthMs, ownScene == kNone ? "" : SceneFileNames[ownScene], {}};
    // The sums are 64 bits wide so that lengthMs times the running sum is also worked out in 64
    // bits. The shares must not add up to 0, as the sum is the divisor.
    std::uint64_t shares = 0;
    for (const Shot& shot : shots) shares += shot.share;
    std::uint64_t sharesSoFar = 0;
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Ends from the running sum, so the last shot ends exactly at the route's end.
        sharesSoFar += shots[i].share;
        // Rounding down does not pile up this way: 1000 ms in three equal shares ends at 333, 666
        // and 1000, where adding 333 each time would stop at 999.
        const auto end = static_cast<std::uint32_t>(lengthMs * sharesSoFar / shares);
        CameraTrack cam;
        cam.label = "cam" + std::to_string(i);
        cam.startMs = start;
        // Eye and target are spread separately over the same time, so a shot may give them
        // different numbers of points.
        cam.eye = Spread(shots[i].eye, start, end - start);
        cam.target = Spread(shots[i].target, start, end - start);
        route.cameras.push_back(cam);
        start = end;
    }
    return route;
}

// Points on a horizontal arc around `centre` at `height`, from angle a0 to a1 (radians, 0 on
// the +z side, growing towards +x).
std::vector<Vec3> Arc(Vec3 centre, float radius, float height, float a0, float a1, int points) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        // Both ends are included: five points from 40° to -40° fall at 40, 20, 0, -20 and -40. At
        // least two points are needed, because one would give 0/0, a NaN angle. The y of the
        // centre plays no part; height is absolute.
        const float a = a0 + (a1 - a0) * i / (points - 1);
        out.push_back({centre.x + radius * std::sin(a), height, centre.z + radius * std::cos(a)});
    }
    return out;
}

}  // namespace

// Shares count only against the others in the same route, so {1, 1} means two halves. Route takes
// the name, length and scene from the index it is given, not from the position in this list.
std::vector<CameraRoute> BuildCameraRoutes() {
    const Vec3 screen = L::ScreenCentre();
    const Vec3 arena = L::ArenaCentre();
    const float sx = screen.x;
    const Vec3 board{arena.x, 19.0f, arena.z};  // where the credit boards come to rest
    const float rad = kPi / 180.0f;
    std::vector<CameraRoute> routes;

    // The opening shot a little longer than the others, which follow one credit board each.
    routes.push_back(Route(
        kCreditsRoute,
        {
            {19, {{sx, 42, 110}, {sx, 36, 75}, {sx, 30, 40}}, {screen, screen, board}},
            {17, {{34, 22, -4}, {20, 20, 2}}, {board, board}},
            {17, {{arena.x, 13, 2}, {arena.x, 17, -8}}, {board, board}},
            {17, {{-32, 26, -6}, {-18, 21, 0}}, {board, board}},
            {17, {{arena.x, 44, 22}, {arena.x, 32, 8}, {arena.x, 21, 0}}, {board, board, board}},
            {17,
             {{arena.x, 20, -6}, {arena.x, 28, 40}, {arena.x, 36, 90}},
             {board, Lerp(board, screen, 0.5f), screen}},
        }));

    // Two equal target points give zero tangents, so the aim rests on the screen while only the
    // eye moves.
    routes.push_back(Route(kMorvikRoute, {
                                             {1, {{sx, 25, 10}, {sx, 26, -5}}, {screen, screen}},
                                             {1, {{15, 22, -20}, {8, 24, -26}}, {screen, screen}},
                                         }));

    {
        const Vec3 look{arena.x, 6, arena.z};
        // In the second shot five eye points follow the arc while two equal target points hold the
        // aim still.
        routes.push_back(Route(
            kChairsRoute,
            {
                {1, {{arena.x, 28, 30}, {arena.x, 22, 5}}, {look, look}},
                {1, Arc(arena, 36.0f, 22.0f, 40 * rad, -40 * rad, 5), {look, look}},
                {1, {{8, 20, 14}, {-13, 20, 14}}, {{arena.x, 8, arena.z}, {arena.x, 8, arena.z}}},
                {1, {{arena.x, 42, -10}, {arena.x, 38, 0}}, {{arena.x, 0, arena.z}, look}},
            }));
    }

    routes.push_back(Route(kZelbraRoute, {
                                             {1, {{-30, 38, 30}, {-18, 34, 10}}, {screen, screen}},
                                             {1, {{sx, 24, -20}, {sx, 27, -30}}, {screen, screen}},
                                         }));

    {
        const Vec3 keys{arena.x, 10, arena.z};
        // The last shot pulls back and ends with its target 60% of the way from keys to the screen
        // centre.
        routes.push_back(
            Route(kOrganRoute,
                  {
                      {1, {{arena.x, 30, 60}, {arena.x, 26, 20}}, {{arena.x, 12, arena.z}, keys}},
                      {1, {{14, 22, -10}, {-6, 22, -10}}, {keys, keys}},
                      {1, {{-26, 24, -14}, {-16, 30, -8}}, {keys, keys}},
                      {1, {{arena.x, 40, -6}, {8, 38, -8}}, {{arena.x, 9, arena.z + 2}, keys}},
                      {1,
                       {{arena.x, 18, -8}, {arena.x, 34, 50}},
                       {{arena.x, 14, arena.z - 4}, Lerp(keys, screen, 0.6f)}},
                  }));
    }

    {
        const Vec3 foot{arena.x, 14, arena.z};
        // In the first shot the target falls from height 45 to 15 while the eye climbs only from 8
        // to 10, so the aim goes from 37 above the eye to 5 above it.
        routes.push_back(Route(kLegRoute, {
                                              {1,
                                               {{arena.x, 8, 5}, {arena.x, 10, 0}},
                                               {{arena.x, 45, arena.z}, {arena.x, 15, arena.z}}},
                                              {1, {{27, 12, -10}, {22, 16, -12}}, {foot, foot}},
                                              {1, {{arena.x, 42, 8}, {-20, 40, 2}}, {foot, foot}},
                                              {1,
                                               {{arena.x, 30, 70}, {arena.x, 30, 40}},
                                               {{arena.x, 22, arena.z}, {arena.x, 32, arena.z}}},
                                          }));
    }

    routes.push_back(Route(kVexoRoute, {
                                           {1, {{36, 40, 20}, {22, 34, 0}}, {screen, screen}},
                                           {1, {{sx, 12, -15}, {sx, 20, -25}}, {screen, screen}},
                                       }));

    {
        const Vec3 pot{arena.x, 14, arena.z};
        // The second shot has three points in both tracks, so the eye passes arena.x halfway
        // through the shot's time.
        routes.push_back(Route(
            kToiletRoute,
            {
                {1, {{arena.x, 20, 20}, {arena.x, 18, -2}}, {pot, pot}},
                {1, {{-28, 14, -10}, {arena.x, 12, -8}, {20, 14, -10}}, {pot, pot, pot}},
                {1,
                 {{12, 32, -4}, {-17, 32, -4}},
                 {{arena.x, 12, arena.z}, {arena.x, 12, arena.z}}},
                {1, {{arena.x, 16, -8}, {arena.x, 30, 45}}, {pot, {arena.x, 22, arena.z - 14}}},
            }));
    }

    routes.push_back(Route(kTextsRoute, {
                                            {1, {{sx, 27, 15}, {sx, 27, -5}}, {screen, screen}},
                                            {1, {{-12, 25, -12}, {8, 25, -12}}, {screen, screen}},
                                            {1, {{sx, 30, -10}, {sx, 26, 30}}, {screen, screen}},
                                        }));
    return routes;
}

// Needs a stepMs above 0, or the time loop would not advance, and at least one eye key per camera,
// because EvaluateKeys reads the first key.
std::vector<std::string> FindCameraCollisions(const CameraRoute& route,
                                              const std::vector<Box>& keepOut, float margin,
                                              std::uint32_t stepMs) {
    std::vector<std::string> problems;
    // The margin is already taken off the hall here, so the test below passes 0, while the
    // keep-out boxes are grown by it instead. Contains is strict: with a margin of 1.5, an eye
    // exactly 1.5 above the floor counts as outside.
    const Box hall{{L::kHallLeft + margin, L::kFloor + margin, L::kHallBack + margin},
                   {L::kHallRight - margin, L::kCeiling - margin, L::kHallFront - margin}};
    for (std::size_t i = 0; i < route.cameras.size(); ++i) {
        const CameraTrack& cam = route.cameras[i];
        const std::uint32_t end =
            i + 1 < route.cameras.size() ? route.cameras[i + 1].startMs : route.lengthMs;
        // In use while its start time is strictly below the scene time, up to the next start.
        for (std::uint32_t t = cam.startMs + 1; t <= end; t += stepMs) {
            const Vec3 eye = EvaluateKeys(cam.eye, t);
            const char* what = nullptr;
            if (!hall.Contains(eye, 0.0f)) what = "outside the hall";
            for (const Box& box : keepOut) {
                // The first reason found is kept, so an eye outside the hall is reported as that
                // even if it is also in a box.
                if (what == nullptr && box.Contains(eye, margin)) what = "inside an object";
            }
            if (what != nullptr) {
                char line[200];
                std::snprintf(line, sizeof line, "%s/cam%zu at %u ms: eye (%.1f, %.1f, %.1f) %s",
                              route.folder.c_str(), i, t, eye.x, eye.y, eye.z, what);
                problems.push_back(line);
                // Leaves only this camera's time loop, so the later cameras are still checked.
                break;
            }
        }
    }
    return problems;
}

std::vector<std::string> FindTimingProblems(const CameraRoute& route) {
    std::vector<std::string> problems;
    auto report = [&](std::size_t i, const char* what) {
        problems.push_back(route.folder + "/cam" + std::to_string(i) + ": " + what);
    };
    // The empty test comes first because front() needs an element. A route without cameras is
    // reported under cam0.
    if (route.cameras.empty() || route.cameras.front().startMs != 0) {
        report(0, "the first camera must start at 0");
    }
    for (std::size_t i = 0; i < route.cameras.size(); ++i) {
        const CameraTrack& cam = route.cameras[i];
        const std::uint32_t end =
            i + 1 < route.cameras.size() ? route.cameras[i + 1].startMs : route.lengthMs;
        // For the last camera, end is the route's length, so this also catches one that starts at
        // or after the end of the route.
        if (end <= cam.startMs) report(i, "starts no earlier than the camera after it");
        for (const auto* keys : {&cam.eye, &cam.target}) {
            if (keys->empty()) {
                report(i, "has no keys");
                // The checks below call front() and back(), which an empty track does not allow.
                continue;
            }
            // One key holds still; a moving track must cover the camera's whole time.
            if (keys->size() > 1 &&
                (keys->front().timeMs > cam.startMs || keys->back().timeMs < end)) {
                report(i, "keys do not span the camera's time");
            }
            // Equal times pass; EvaluateKeys only needs times that do not fall.
            for (std::size_t k = 1; k < keys->size(); ++k) {
                if ((*keys)[k].timeMs < (*keys)[k - 1].timeMs) report(i, "key times fall");
            }
        }
    }
    return problems;
}

}  // namespace forge::scenery
