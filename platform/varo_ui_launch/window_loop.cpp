/*
 * Opens the application's window with SDL and drives it until the window closes. It builds the App
 * from the launch configuration, then sizes and places the first window inside the display's
 * usable area. The loop waits for SDL events and passes them through SdlInput to the App. It also
 * runs accessibility-bus requests and updates the App. When a frame is wanted, it rasterizes the
 * scene with Cairo into a Canvas whose pixels SDL copies onto the window. The accessibility tree
 * is published again after each drawn frame. Teardown runs in order: bridge, text input, window,
 * App, then SDL.
 */
#include "varo_ui_launch/window_loop.hpp"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "varo_a11y_bus/access_bridge.hpp"
#include "varo_ui/app_runtime.hpp"
#include "varo_ui/persist.hpp"
#include "varo_ui_launch/bus_request_runner.hpp"
#include "varo_ui_launch/run_or_exit.hpp"
#include "varo_ui_launch/sdl_input.hpp"
#include "varo_ui_launch/window_fit.hpp"
#include "varo_ui_render/pango_text.hpp"
#include "varo_ui_render/raster.hpp"

namespace varo_ui::launch {
namespace {

// The longest wait for an event before the App is updated again. While animating, the wait drops
// to 16 ms, about 60 frames a second.
constexpr Uint32 idle_wait_ms = 100;
constexpr Uint32 animation_wait_ms = 16;

// The whole value must parse as a finite number, e.g. "1.5" gives 1.5, while "2x" and "nan" give
// nullopt. Accepted values are clamped to 0.5 to 4, so "8" gives 4.
std::optional<double> env_number(const char* name)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return std::clamp(value, 0.5, 4.0);
}

// The pixels the window shows, drawn by Cairo and copied onto the window.
class Canvas {
public:
    ~Canvas() { release(); }

    // At the same size, with a surface present, the old pixels are kept. Otherwise both surfaces
    // are replaced, and sides under 1 become 1. Any failure releases both, and the null surface_
    // makes the next call try again.
    bool resize(int width, int height)
    {
        if (surface_ != nullptr && width == width_ && height == height_) {
            return true;
        }
        release();
        width_ = std::max(width, 1);
        height_ = std::max(height, 1);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            release();
            return false;
        }
        // view_ shares Cairo's pixel buffer and stride instead of copying it, so release frees
        // view_ before destroying the Cairo surface. Both formats are 32-bit ARGB words in native
        // byte order.
        view_ = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(surface_), width_, height_, 32,
                                                   cairo_image_surface_get_stride(surface_), SDL_PIXELFORMAT_ARGB8888);
        if (view_ == nullptr) {
            release();
            return false;
        }
        // With no blending, the blit copies the pixels and ignores alpha.
        SDL_SetSurfaceBlendMode(view_, SDL_BLENDMODE_NONE);
        return true;
    }

    void draw(const scene::Scene& scene, double scale, const text_render::PangoText& text)
    {
        cairo_t* cr = cairo_create(surface_);
        // SOURCE fills the whole surface with opaque black, replacing the last frame. OVER then
        // lets the scene composite on top.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        raster::rasterize(cr, scene, raster::RasterOptions{scale, Size{static_cast<double>(width_), static_cast<double>(height_)}},
                          text);
        cairo_destroy(cr);
        // The flush finishes Cairo's drawing before SDL reads the shared buffer.
        cairo_surface_flush(surface_);
    }

    // Copies the damaged areas (logical units) onto the window.
    void present(SDL_Window* window, const std::vector<Rect>& damage, double scale)
    {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (target == nullptr) {
            return;
        }
        // The whole canvas is copied every time; only the update of the screen is limited to the
        // damage.
        SDL_BlitSurface(view_, nullptr, target, nullptr);
        std::vector<SDL_Rect> rects;
        for (const Rect& area : damage) {
            if (!area.is_finite()) {
                continue;
            }
            // Scaled to device pixels, rounded outward and clamped to the canvas. For example x0
            // 1.3 and x1 10.2 at scale 2 become 2 and 21. Empty and non-finite areas are skipped.
            const int x0 = static_cast<int>(std::clamp(std::floor(area.x0 * scale), 0.0, static_cast<double>(width_)));
            const int y0 = static_cast<int>(std::clamp(std::floor(area.y0 * scale), 0.0, static_cast<double>(height_)));
            const int x1 = static_cast<int>(std::clamp(std::ceil(area.x1 * scale), 0.0, static_cast<double>(width_)));
            const int y1 = static_cast<int>(std::clamp(std::ceil(area.y1 * scale), 0.0, static_cast<double>(height_)));
            if (x1 > x0 && y1 > y0) {
                rects.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
            }
        }
        // Without usable damage rectangles, the whole window is updated.
        if (rects.empty()) {
            SDL_UpdateWindowSurface(window);
        } else {
            SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
        }
    }

private:
    void release()
    {
        if (view_ != nullptr) {
            SDL_FreeSurface(view_);
            view_ = nullptr;
        }
        if (surface_ != nullptr) {
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
        }
    }

    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    SDL_Surface* view_ = nullptr;
};

// Tries the paths in order and uses the first PNG Cairo loads. If none loads, the window keeps its
// default icon.
void set_icon(SDL_Window* window, const std::vector<std::filesystem::path>& icons)
{
    for (const std::filesystem::path& path : icons) {
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
                cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
                cairo_image_surface_get_height(image), 32, cairo_image_surface_get_stride(image),
                SDL_PIXELFORMAT_ARGB8888);
            if (icon != nullptr) {
                SDL_SetWindowIcon(window, icon);
                // The SDL surface only borrows the Cairo pixels, so it is freed before the image
                // is destroyed.
                SDL_FreeSurface(icon);
            }
            cairo_surface_destroy(image);
            return;
        }
        cairo_surface_destroy(image);
    }
}

// The logical size is the pixel size divided by device_scale. device_scale is pixel_ratio times
// the extra scale from the environment.
struct WindowGeometry {
    int pixel_width = 0;
    int pixel_height = 0;
    // Window coordinates to device pixels.
    double pixel_ratio = 1;
    // Device pixels per logical unit.
    double device_scale = 1;
};

// Hands the application's accessibility tree to the accessibility bus
// once the bridge is registered there; false while it is not (yet).
bool publish_access_tree(a11y::bus::AccessBridge& bridge, app::App& app, SDL_Window* window,
                         const WindowGeometry& geometry)
{
    // Returning false leaves the tree stale, so the loop tries again on each pass until an
    // application exists and the bridge is registered.
    if (app.application() == nullptr || bridge.status().state != a11y::bus::BridgeState::registered) {
        return false;
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    // Logical units to window coordinates, which are the screen's.
    const double scale = geometry.device_scale / geometry.pixel_ratio;
    bridge.publish(app.application()->build_access_tree(), {static_cast<double>(x), static_cast<double>(y), scale});
    return true;
}

WindowGeometry measure(SDL_Window* window, double extra_scale)
{
    WindowGeometry geometry;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_GetWindowSizeInPixels(window, &geometry.pixel_width, &geometry.pixel_height);
    // For example a window 640 units wide with 1280 pixels gives ratio 2, and with extra scale 1.5
    // device_scale is 3. A zero width keeps ratio 1 and avoids dividing by zero.
    geometry.pixel_ratio = width > 0 ? static_cast<double>(geometry.pixel_width) / width : 1.0;
    geometry.device_scale = geometry.pixel_ratio * extra_scale;
    return geometry;
}

} // namespace

float ui_scale_from_environment() { return static_cast<float>(env_number("VARO_UI_SCALE").value_or(1.0)); }

double device_scale_from_environment()
{
    // VARO_DEVICE_SCALE wins over GDK_SCALE. Both go through env_number, so they are clamped the
    // same way, and with neither set the scale is 1.
    if (const auto scale = env_number("VARO_DEVICE_SCALE")) {
        return *scale;
    }
    return env_number("GDK_SCALE").value_or(1.0);
}

WindowResult run_window(LaunchConfig config)
{
    // The hints are set before SDL_Init so the video subsystem it starts uses them.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window surface is copied straight to the window system: no GPU
    // renderer in between (which would also recreate the window).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        return WindowResult{SDL_GetError()};
    }

    // Persistence comes from the configuration's opener when one is given, otherwise from
    // persist::open for the app id. Actions are registered before the application is installed.
    app::App app(config.app_id, config.persist_open ? config.persist_open(config.app_id) : persist::open(config.app_id));
    if (config.register_actions) {
        config.register_actions(app);
    }
    if (config.new_app) {
        app.install(config.new_app());
    }
    app.set_text_renderer(text_render::make_text_renderer());
    app.set_ui_scale(ui_scale_from_environment());
    app.set_startup_operations(std::move(config.startup_operations));

    // Without a configured size, the window wants 1280 by 800 logical units.
    const Size logical = config.default_window_size ? config.default_window_size() : Size{1280, 800};
    const double extra_scale = config.high_dpi ? device_scale_from_environment() : 1.0;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (config.high_dpi) {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    }
    if (config.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (config.start_maximized) {
        flags |= SDL_WINDOW_MAXIMIZED;
    }
    // Turns logical units into window units, rounded and clamped to 1 to 16384. For example 1280
    // at extra scale 1.5 gives 1920.
    const auto side = [extra_scale](double units) {
        return static_cast<int>(std::clamp(std::lround(units * extra_scale), 1L, 16384L));
    };
    // The first window never reaches past the display's usable area (a
    // small screen, panels), so that none of it is out of reach.
    SDL_Rect usable{};
    // When the usable bounds are unknown, the area is the wanted size itself. fit_window then
    // leaves the size as it is, and SDL centres the window.
    const bool usable_known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const ScreenRect area = usable_known ? ScreenRect{usable.x, usable.y, usable.w, usable.h}
                                         : ScreenRect{0, 0, side(logical.width), side(logical.height)};
    // For example 1920 by 1200 on usable {0, 32, 1920, 1048} gives 1920 by 1048 at x 0, y 32.
    ScreenRect place = fit_window(side(logical.width), side(logical.height), area);
    SDL_Window* window = SDL_CreateWindow(window_title(config.app_id).c_str(),
                                          usable_known ? place.x : SDL_WINDOWPOS_CENTERED,
                                          usable_known ? place.y : SDL_WINDOWPOS_CENTERED, place.width, place.height,
                                          flags);
    if (window == nullptr) {
        WindowResult result{SDL_GetError()};
        SDL_Quit();
        return result;
    }
    FrameBorders frame;
    // Frame sizes are only known once the window exists, so the fit is done again with them. The
    // window is resized and moved only when its size changes. A maximized window is left alone.
    if (usable_known && !config.start_maximized
        && SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0) {
        const ScreenRect framed = fit_window(place.width, place.height, area, frame);
        if (framed.width != place.width || framed.height != place.height) {
            SDL_SetWindowSize(window, framed.width, framed.height);
            SDL_SetWindowPosition(window, framed.x, framed.y);
        }
    }
    set_icon(window, config.icon_files);
    // Text input must be on for SDL_TEXTINPUT and SDL_TEXTEDITING to arrive. SdlInput emits
    // ordinary printable keys only from those events.
    SDL_StartTextInput();

    WindowGeometry geometry = measure(window, extra_scale);
    // For example 1920 by 1200 pixels at device scale 1.5 give the App a 1280 by 800 logical
    // window.
    const auto apply_geometry = [&] {
        app.set_window(Size{geometry.pixel_width / geometry.device_scale, geometry.pixel_height / geometry.device_scale},
                       geometry.device_scale);
    };
    apply_geometry();
    Canvas canvas;
    canvas.resize(geometry.pixel_width, geometry.pixel_height);
    SdlInput input;
    const std::shared_ptr<text_render::PangoText> text = text_render::PangoText::shared();
    // A request from the accessibility bus wakes the loop, which runs it
    // before the next frame.
    const Uint32 bus_request_event = SDL_RegisterEvents(1);
    a11y::bus::BridgeOptions bridge_options{window_title(config.app_id)};
    // SDL_RegisterEvents returns (Uint32)-1 when no event types are left. Then no wake is set, and
    // requests wait until the next wait times out.
    if (bus_request_event != static_cast<Uint32>(-1)) {
        bridge_options.on_request = [bus_request_event] {
            SDL_Event wake{};
            wake.type = bus_request_event;
            SDL_PushEvent(&wake);
        };
    }
    std::unique_ptr<a11y::bus::AccessBridge> access_bridge = a11y::bus::AccessBridge::start(std::move(bridge_options));
    bool access_tree_stale = true;

    bool running = true;
    while (running) {
        SDL_Event event;
        // The wait ends early for any SDL event, including a pushed bus-request event.
        bool have_event = SDL_WaitEventTimeout(&event, app.animating() ? animation_wait_ms : idle_wait_ms) != 0;
        // Drains every pending event before updating, so a burst of input leads to at most one
        // frame.
        while (have_event) {
            if (event.type == SDL_QUIT) {
                running = false;
                break;
            }
            if (event.type == SDL_WINDOWEVENT) {
                const Uint8 kind = event.window.event;
                // On a resize: measure again, give the App its new size, resize the canvas, then
                // send a WindowResize carrying the App's logical size.
                if (kind == SDL_WINDOWEVENT_SIZE_CHANGED || kind == SDL_WINDOWEVENT_RESIZED) {
                    geometry = measure(window, extra_scale);
                    apply_geometry();
                    canvas.resize(geometry.pixel_width, geometry.pixel_height);
                    app.handle_event(events::WindowResize{app.logical_size(), geometry.device_scale}, input.modifiers());
                } else if (kind == SDL_WINDOWEVENT_EXPOSED || kind == SDL_WINDOWEVENT_SHOWN
                           || kind == SDL_WINDOWEVENT_RESTORED) {
                    // These cases redraw the whole window rather than only the damaged parts.
                    app.request_full_redraw();
                }
            }
            // Window events go through SdlInput as well, which turns focus changes and pointer
            // leaves into records.
            for (const InputEvent& translated : input.translate(event, geometry.pixel_ratio)) {
                app.handle_event(translated.event, translated.modifiers);
            }
            have_event = SDL_PollEvent(&event) != 0;
        }
        if (!running) {
            break;
        }
        // Bus requests run before update and draw, so their effects appear in the same frame.
        access_bridge->run_requests([&app](const a11y::bus::BusRequest& request) { return run_bus_request(app, request); });
        app.update();
        if (app.frame_wanted()) {
            const app::Frame frame = app.draw_frame();
            canvas.draw(frame.scene, geometry.device_scale, *text);
            canvas.present(window, frame.damage, geometry.device_scale);
            access_tree_stale = true;
        }
        // The tree follows what was drawn, including frames drawn before
        // the bridge was registered.
        if (access_tree_stale) {
            // Stays stale until a publish succeeds, so a frame drawn before registration is still
            // published later.
            access_tree_stale = !publish_access_tree(*access_bridge, app, window, geometry);
        }
    }

    // Ended before SDL, which its requests wake.
    access_bridge.reset();
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
    // The window is gone at once; what is left to save is written after.
    app.close();
    // SDL ends last, after the App has closed.
    SDL_Quit();
    return {};
}

} // namespace varo_ui::launch
