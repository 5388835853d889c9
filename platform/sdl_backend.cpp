// The `sdl` backend: a real window titled "TARVIK 2.0" that shows the emulated screen, scaled
// to fit with its aspect kept (nearest-neighbour pixels when enlarged, an area average when
// shrunk, so text stays legible), with the host cursor hidden over it. The window is sized and
// placed on the screen that holds it when it first opens; later modes (the preview's 320x200)
// are scaled into it, and the user may resize it. Mouse and keys come from the window, the
// speaker is a square wave on the audio device. Once open, the window stays: in text mode it
// draws the adapter's text screen with a console font and the blinking cursor, as the PC's
// monitor did, and its keys go to the program as in graphics. Its close button is a quit
// request (platform/quit_request.h).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/console_font.h"
#include "platform/file_drops.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/quit_request.h"
#include "platform/screen_hooks.h"
#include "platform/script.h"
#include "platform/sdl_library.h"
#include "platform/sdl_window_state.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "platform/window_fit.h"

namespace platform {
namespace {

constexpr int kAudioRate = 44100;
constexpr int kLayoutWidth = 640;  // the program's screen, whatever mode shows it
constexpr int kLayoutHeight = 480;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kIdleFrameSeconds = 1.0 / 20.0;
// The VGA's cursor blinks every 16 of its 70 frames a second.
constexpr double kCursorBlinkSeconds = 32.0 / 70.0;

std::atomic<int> audioFrequency{0};

void AudioCallback(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    int samples = len / static_cast<int>(sizeof(int16_t));
    static double phase = 0.0;
    int f = audioFrequency.load();
    for (int i = 0; i < samples; ++i) {
        if (f <= 0) {
            out[i] = 0;
            continue;
        }
        phase += static_cast<double>(f) / kAudioRate;
        if (phase >= 1.0) phase -= 1.0;
        out[i] = static_cast<int16_t>(phase < 0.5 ? 6000 : -6000);
    }
}

class SdlBackend;
SdlBackend* active = nullptr;
const SdlLibrary* sdl = nullptr;  // opened by the first backend made
std::string unavailable;          // why it could not be

class SdlBackend final : public Backend {
  public:
    SdlBackend() {
        active = this;
        start_ = sdl->GetPerformanceCounter();
    }
    ~SdlBackend() override {
        active = nullptr;
        if (audio_ != 0) sdl->CloseAudioDevice(audio_);
        if (texture_ != nullptr) sdl->DestroyTexture(texture_);
        if (renderer_ != nullptr) sdl->DestroyRenderer(renderer_);
        if (window_ != nullptr) sdl->DestroyWindow(window_);
        sdl->Quit();
    }

    const char* Name() const override { return "sdl"; }

    void Pump() override {
        if (ButtonChangeTaken()) {
            SDL_Event e;
            while (sdl->PollEvent(&e))
                if (Handle(e)) break;  // the rest waits until the program has seen this
        }
        FitToFrame();
        PresentIfDue();
    }

    void Idle() override {
        FitToFrame();
        PresentIfDue();
        if (!ButtonChangeTaken()) {
            sdl->Delay(1);
            return;
        }
        SDL_Event e;
        if (sdl->WaitEventTimeout(&e, 10)) Handle(e);
    }

    double Ticks() override { return Seconds() * 18.206482; }
    void Sleep(double ticks) override {
        PresentIfDue();
        sdl->Delay(static_cast<Uint32>(std::max(0.0, ticks / 18.206482 * 1000.0)));
    }
    bool HasOwnInput() const override { return state_.open; }

    void Sound(int frequency) override {
        if (audio_ == 0 && frequency > 0) OpenAudio();
        audioFrequency.store(frequency);
        if (audio_ != 0) sdl->PauseAudioDevice(audio_, frequency > 0 ? 0 : 1);
    }

    bool ShowGraphics(int width, int height) override {
        if (!OpenWindow(width, height)) return false;
        // A window opened for the start's text is sized once more for the first graphics
        // mode, as it would have been had it opened there.
        if (graphicsWidth_ == 0 && (width != fitWidth_ || height != fitHeight_)) {
            int top = 0, left = 0, bottom = 0, right = 0;
            if (sdl->GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
                top = left = bottom = right = 0;
            FitWindow(width, height, top, left, bottom, right);
        }
        state_.logicalWidth = width;
        state_.logicalHeight = height;
        state_.textMode = false;
        graphicsWidth_ = width;
        graphicsHeight_ = height;
        sdl->ShowWindow(window_);
        sdl->RaiseWindow(window_);
        state_.shown = true;
        shown_.clear();
        UpdateView();
        state_.cursorHidden = sdl->ShowCursor(SDL_QUERY) == SDL_DISABLE;
        return true;
    }

    // With a display the window opens at once, sized for the program's 640x480 screen, so
    // that the start's messages and questions are seen where the program will be.
    void ShowTextFromStart() override {
        if (window_ != nullptr || noDisplay_) return;
        if (!OpenWindow(kLayoutWidth, kLayoutHeight, true)) return;
        sdl->ShowWindow(window_);
        sdl->RaiseWindow(window_);
        state_.shown = true;
        state_.cursorHidden = sdl->ShowCursor(SDL_QUERY) == SDL_DISABLE;
        ShowText();
        PresentEmulatedScreen(true);
    }

    // Between device reads only the window's own events are taken (a resize, an uncovering,
    // the close button); keys and the mouse wait for the program's next read.
    void Refresh() override {
        if (!state_.shown || !state_.textMode || std::this_thread::get_id() != windowThread_)
            return;
        unanswered_ = true;
        sdl->PumpEvents();
        SDL_Event e;
        while (sdl->PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0)
            Handle(e);
        FitToFrame();
        PresentEmulatedScreen();
    }

    // An end on an error in text mode (a picture that cannot be read, a wrong option) would
    // take the window, and its message, away at once; when no terminal shows the message, the
    // window keeps it until a key, a click or its close button, for a minute at most. A message
    // the program has already waited for a key on is not held again.
    void ProgramEnds(int exitCode) override {
        if (exitCode == 0 || !state_.shown || !state_.textMode || !unanswered_ ||
            StdoutIsTerminal() || ScriptActive() || std::this_thread::get_id() != windowThread_)
            return;
        sdl->SetWindowTitle(window_, "TARVIK 2.0 - press a key to close");
        state_.title = sdl->GetWindowTitle(window_);
        const double until = Seconds() + 60.0;
        while (Seconds() < until) {
            FitToFrame();
            PresentIfDue();
            SDL_Event e;
            if (!sdl->WaitEventTimeout(&e, 50)) continue;
            if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                return;
            if (e.type == SDL_WINDOWEVENT) Handle(e);
        }
    }

    // The window, once open, keeps its place and size and draws the text screen in it.
    void ShowText() override {
        if (window_ == nullptr) return;
        std::vector<uint32_t> unused;
        DrawTextScreen(textScreen, WindowConsoleFont(), false, unused, state_.logicalWidth,
                       state_.logicalHeight);
        state_.textMode = true;
        shown_.clear();
        UpdateView();
    }

    void SetTitle(const char* title) override {
        if (window_ == nullptr) return;
        sdl->SetWindowTitle(window_, title);
        state_.title = sdl->GetWindowTitle(window_);
    }

    void Present(const uint32_t* pixels, int width, int height) override {
        if (renderer_ == nullptr || width != state_.logicalWidth || height != state_.logicalHeight)
            return;
        const WindowRect& v = view_;
        bool shrink = v.w < width || v.h < height;
        int tw = shrink ? v.w : width, th = shrink ? v.h : height;
        if (texture_ == nullptr || tw != textureWidth_ || th != textureHeight_) {
            if (texture_ != nullptr) sdl->DestroyTexture(texture_);
            texture_ = sdl->CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, tw, th);
            if (texture_ == nullptr) return;
            sdl->SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
            textureWidth_ = tw;
            textureHeight_ = th;
        }
        if (shrink) {
            scaled_.resize(static_cast<size_t>(tw) * th);
            shrinker_.Shrink(pixels, width, height, scaled_.data(), tw, th);
            sdl->UpdateTexture(texture_, nullptr, scaled_.data(),
                               tw * static_cast<int>(sizeof(uint32_t)));
        } else {
            sdl->UpdateTexture(texture_, nullptr, pixels,
                               width * static_cast<int>(sizeof(uint32_t)));
        }
        sdl->SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl->RenderClear(renderer_);
        SDL_Rect dst{v.x, v.y, v.w, v.h};
        sdl->RenderCopy(renderer_, texture_, nullptr, &dst);
        sdl->RenderPresent(renderer_);
        state_.centrePixel = pixels[static_cast<size_t>(height / 2) * width + width / 2] & 0xFFFFFF;
        ++state_.presents;
        lastPresent_ = Seconds();
    }

    SdlWindowState State() {
        if (window_ != nullptr) {
            sdl->GetWindowPosition(window_, &state_.windowX, &state_.windowY);
            sdl->GetWindowSize(window_, &state_.windowWidth, &state_.windowHeight);
        }
        state_.viewX = view_.x;
        state_.viewY = view_.y;
        state_.viewWidth = view_.w;
        state_.viewHeight = view_.h;
        return state_;
    }

  private:
    double Seconds() const {
        return static_cast<double>(sdl->GetPerformanceCounter() - start_) /
               static_cast<double>(sdl->GetPerformanceFrequency());
    }

    // The usable area of the display that holds the pointer (the screen the user looks at).
    static WindowRect UsableArea() {
        int display = 0, mx = 0, my = 0;
        sdl->GetGlobalMouseState(&mx, &my);
        for (int i = 0; i < sdl->GetNumVideoDisplays(); ++i) {
            SDL_Rect b;
            if (sdl->GetDisplayBounds(i, &b) == 0 && mx >= b.x && mx < b.x + b.w && my >= b.y &&
                my < b.y + b.h)
                display = i;
        }
        SDL_Rect r;
        if (sdl->GetDisplayUsableBounds(display, &r) != 0 &&
            sdl->GetDisplayBounds(display, &r) != 0)
            return WindowRect{0, 0, 1024, 768};
        return WindowRect{r.x, r.y, r.w, r.h};
    }

    // Sizes the window for the mode and puts it, frame included, on the screen: the mode
    // enlarged by a whole factor when there is room, shrunk with its aspect kept when not.
    void FitWindow(int width, int height, int top, int left, int bottom, int right) {
        WindowRect area = UsableArea();
        WindowRect size =
            WindowSizeFor(width, height, area.w - left - right, area.h - top - bottom);
        WindowRect outer = PlaceWindow(area, size.w + left + right, size.h + top + bottom);
        sdl->SetWindowSize(window_, size.w, size.h);
        sdl->SetWindowPosition(window_, outer.x + left, outer.y + top);
        fitWidth_ = width;
        fitHeight_ = height;
    }

    // The window manager tells the frame's size only after the window is shown; a window whose
    // frame then reaches past the screen is fitted again, once, before the user has moved it.
    void FitToFrame() {
        if (!framePending_ || !state_.shown) return;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (sdl->GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
            top + left + bottom + right == 0) {
            if (Seconds() - openedAt_ > 2.0) framePending_ = false;
            return;
        }
        framePending_ = false;
        WindowRect area = UsableArea();
        int x = 0, y = 0, w = 0, h = 0;
        sdl->GetWindowPosition(window_, &x, &y);
        sdl->GetWindowSize(window_, &w, &h);
        if (x - left < area.x || y - top < area.y || x + w + right > area.x + area.w ||
            y + h + bottom > area.y + area.h)
            FitWindow(fitWidth_, fitHeight_, top, left, bottom, right);
    }

    // Where the emulated screen goes in the window's drawable, after every change of mode or size.
    void UpdateView() {
        int w = 0, h = 0;
        if (sdl->GetRendererOutputSize(renderer_, &w, &h) != 0) sdl->GetWindowSize(window_, &w, &h);
        view_ = ScreenViewport(state_.logicalWidth, state_.logicalHeight, w, h);
    }

    // A window position (in window coordinates) to the emulated pixel under it, which the mouse
    // driver turns into its own coordinates.
    void MouseAt(int wx, int wy) {
        if (state_.logicalWidth <= 0 || state_.textMode) return;
        int px = 0, py = 0;
        PixelAt(wx, wy, px, py);
        MouseMoveToPixel(px, py);
    }

    void PixelAt(int wx, int wy, int& px, int& py) {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        sdl->GetWindowSize(window_, &ww, &wh);
        if (sdl->GetRendererOutputSize(renderer_, &ow, &oh) == 0 && ww > 0 && wh > 0 &&
            (ow != ww || oh != wh)) {
            wx = static_cast<int>(static_cast<long long>(wx) * ow / ww);
            wy = static_cast<int>(static_cast<long long>(wy) * oh / wh);
        }
        DrawableToScreen(view_, state_.logicalWidth, state_.logicalHeight, wx, wy, px, py);
    }

    // A drop lands where the pointer is: SDL gives no position with it, and a drag brings no
    // motion events, so the pointer is asked for where it is on the screen.
    void DropComplete() {
        if (drop_.paths.empty() || window_ == nullptr || state_.logicalWidth <= 0) return;
        int gx = 0, gy = 0, wx = 0, wy = 0;
        sdl->GetGlobalMouseState(&gx, &gy);
        sdl->GetWindowPosition(window_, &wx, &wy);
        PixelAt(gx - wx, gy - wy, drop_.x, drop_.y);
        DeliverDrop(std::move(drop_));
        drop_ = FileDrop{};
        ++state_.drops;
    }

    // Says once why no window opened; the program then ends with its own message.
    static bool NoWindow(const char* why, bool quiet) {
        static bool said = false;
        if (quiet) return false;  // said when a graphics mode asks for the window
        if (!said)
            std::fprintf(stderr,
                         "tarvik: no window can be opened (%s); set DISPLAY, or run with "
                         "TARVIK_VIDEO=headless and a TARVIK_SCRIPT\n",
                         why);
        said = true;
        return false;
    }

    std::string NoScreenCause() const override {
        if (!noDisplay_) return {};
        return "No window can be opened: there is no display. Set DISPLAY, or run with "
               "TARVIK_VIDEO=headless and a TARVIK_SCRIPT, or render with /K.\n";
    }

    // The display libraries complain on the terminal when the session has no runtime
    // directory, before they find that there is no display either; an empty private one for
    // the start keeps them quiet and changes nothing when a display is there.
    static bool InitVideo() {
        if (std::getenv("XDG_RUNTIME_DIR") != nullptr)
            return sdl->InitSubSystem(SDL_INIT_VIDEO) == 0;
        const char* tmp = std::getenv("TMPDIR");
        std::string dir =
            std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/tarvik-runtime-XXXXXX";
        const bool made = mkdtemp(dir.data()) != nullptr;
        if (made) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        const bool ok = sdl->InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (made) {
            unsetenv("XDG_RUNTIME_DIR");
            rmdir(dir.c_str());
        }
        return ok;
    }

    bool OpenWindow(int width, int height, bool quiet = false) {
        if (window_ != nullptr) return true;
        if (noDisplay_) return false;
        if (!InitVideo()) return NoWindow(sdl->GetError(), quiet);
        // Without a display SDL falls back to drivers that show nothing. A window nobody can
        // see would leave the program waiting for ever, so they count only when asked for.
        const char* driver = sdl->GetCurrentVideoDriver();
        bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                               std::strcmp(driver, "dummy") == 0);
        if (invisible && std::getenv("SDL_VIDEODRIVER") == nullptr) {
            sdl->QuitSubSystem(SDL_INIT_VIDEO);
            // The program says this in place of its message about the adapter.
            noDisplay_ = true;
            return false;
        }
        WindowRect area = UsableArea();
        WindowRect size = WindowSizeFor(width, height, area.w, area.h);
        WindowRect place = PlaceWindow(area, size.w, size.h);
        window_ = sdl->CreateWindow("TARVIK 2.0", place.x, place.y, size.w, size.h,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) return NoWindow(sdl->GetError(), quiet);
        fitWidth_ = width;
        fitHeight_ = height;
        windowThread_ = std::this_thread::get_id();
        framePending_ = true;
        openedAt_ = Seconds();
        renderer_ = sdl->CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr)
            renderer_ = sdl->CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) {
            std::string why = sdl->GetError();
            sdl->DestroyWindow(window_);
            window_ = nullptr;
            return NoWindow(why.c_str(), quiet);
        }
        sdl->ShowCursor(SDL_DISABLE);
        sdl->StartTextInput();
        state_.open = true;
        state_.title = sdl->GetWindowTitle(window_);
        return true;
    }

    void OpenAudio() {
        if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = AudioCallback;
        audio_ = sdl->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }

    // The window follows the emulated screen at 60 frames a second; a screen that has not
    // changed for a second is looked at 20 times a second.
    void PresentIfDue() {
        if (!state_.shown) return;
        double interval = Seconds() - lastChange_ > 1.0 ? kIdleFrameSeconds : kFrameSeconds;
        if (Seconds() - lastPresent_ >= interval) PresentEmulatedScreen();
    }

    // Shows the emulated screen when it differs from what the window shows: an idle screen
    // then costs a comparison, not an upload and a render, sixty times a second.
    void PresentEmulatedScreen(bool always = false) {
        int w = 0, h = 0;
        if (state_.textMode) {
            const bool cursorOn =
                std::fmod(Seconds(), kCursorBlinkSeconds) < kCursorBlinkSeconds / 2;
            DrawTextScreen(textScreen, WindowConsoleFont(), cursorOn, pixels_, w, h);
        } else if (!HookedCapture(pixels_, w, h)) {
            return;
        }
        if (!always && pixels_ == shown_) {
            lastPresent_ = Seconds();
            return;
        }
        Present(pixels_.data(), w, h);
        shown_ = pixels_;
        lastChange_ = Seconds();
    }

    // A press and its release can come in one batch of events (a quick click, a touchpad tap):
    // the program, which polls the button state, would never see the press. So a change of
    // the buttons stays the state for a few device reads and at least 20 ms before later
    // events are taken; a program that stops reading the mouse still gets them after that.
    static constexpr int kButtonHoldPumps = 3;
    static constexpr Uint32 kButtonHoldMs = 20;
    int buttons_ = 0;
    int holdPumps_ = 0;
    Uint32 holdUntil_ = 0;

    bool ButtonChangeTaken() {
        if (holdPumps_ > 0) --holdPumps_;
        return holdPumps_ == 0 && SDL_TICKS_PASSED(sdl->GetTicks(), holdUntil_);
    }

    // True when the event changed the buttons.
    bool Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && state_.shown) {
                    UpdateView();
                    PresentEmulatedScreen(true);
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED && state_.shown)
                    PresentEmulatedScreen(true);
                break;
            case SDL_TEXTINPUT:
                unanswered_ = false;
                for (const char* c = e.text.text; *c != '\0'; ++c)
                    if (*c >= 32 && *c < 127) PushKey(*c);
                break;
            case SDL_KEYDOWN:
                unanswered_ = false;
                switch (e.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        PushKey(kKeyEnter);
                        break;
                    case SDLK_BACKSPACE:
                        PushKey(kKeyBackspace);
                        break;
                    case SDLK_ESCAPE:
                        PushKey(kKeyEsc);
                        break;
                    case SDLK_TAB:
                        PushKey(9);
                        break;
                    case SDLK_F1:
                        PushKey(kKeyF1);
                        break;
                    case SDLK_LEFT:
                    case SDLK_RIGHT:
                    case SDLK_UP:
                    case SDLK_DOWN: {
                        const SDL_Keycode k = e.key.keysym.sym;
                        const int arrow = k == SDLK_LEFT    ? kKeyLeft
                                          : k == SDLK_RIGHT ? kKeyRight
                                          : k == SDLK_UP    ? kKeyUp
                                                            : kKeyDown;
                        PushKey(arrow + ((e.key.keysym.mod & KMOD_SHIFT) != 0 ? kKeyShift : 0));
                        break;
                    }
                    case SDLK_y:
                    case SDLK_z:
                        // Held with Ctrl they give no text: their control characters.
                        if ((e.key.keysym.mod & KMOD_CTRL) == 0) break;
                        if (e.key.keysym.sym == SDLK_y)
                            PushKey(kKeyCtrlY);
                        else
                            PushKey(kKeyCtrlZ +
                                    ((e.key.keysym.mod & KMOD_SHIFT) != 0 ? kKeyShift : 0));
                        break;
                    default:
                        break;
                }
                break;
            case SDL_DROPBEGIN:
                dropping_ = true;
                drop_.paths.clear();
                break;
            case SDL_DROPFILE:
                if (e.drop.file != nullptr) {
                    drop_.paths.push_back(e.drop.file);
                    sdl->free(e.drop.file);
                }
                if (!dropping_) DropComplete();  // a source that sends no begin and no end
                break;
            case SDL_DROPCOMPLETE:
                dropping_ = false;
                DropComplete();
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.y != 0)
                    MouseTurnWheel((e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? 1 : -1) *
                                   e.wheel.y);
                break;
            case SDL_MOUSEMOTION:
                MouseAt(e.motion.x, e.motion.y);
                ++state_.mouseMotions;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                MouseAt(e.button.x, e.button.y);
                // The state this event leaves, not the device's state now, which may already be
                // past a release still queued.
                const int bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                                : e.button.button == SDL_BUTTON_RIGHT ? 2
                                                                      : 0;
                if (bit == 0) break;
                const int before = buttons_;
                buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
                MouseSetButtons(buttons_);
                if (buttons_ == before) break;
                holdPumps_ = kButtonHoldPumps;
                holdUntil_ = sdl->GetTicks() + kButtonHoldMs;
                return true;
            }
            default:
                break;
        }
        return false;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    WindowRect view_;  // where the emulated screen is drawn in the window
    ScreenShrinker shrinker_;
    std::vector<uint32_t> scaled_;  // the screen shrunk to the view
    bool framePending_ = false;     // the window manager's frame not yet taken into account
    int graphicsWidth_ = 0;         // the last graphics mode's size
    int graphicsHeight_ = 0;
    int fitWidth_ = 0;  // the mode the window was sized for
    int fitHeight_ = 0;
    std::thread::id windowThread_;  // SDL's video calls belong to the thread that opened it
    double openedAt_ = 0.0;
    SDL_AudioDeviceID audio_ = 0;
    Uint64 start_ = 0;
    double lastPresent_ = -1.0;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> shown_;  // what the window shows now
    double lastChange_ = 0.0;
    SdlWindowState state_;
    bool noDisplay_ = false;
    bool dropping_ = false;    // between a drop's begin and its end
    bool unanswered_ = false;  // text has been shown since the last key taken
    FileDrop drop_;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() {
    if (sdl == nullptr) sdl = Sdl(unavailable);
    if (sdl == nullptr) return nullptr;
    // Interrupting the process from the terminal still ends it; only the window's close
    // button asks the program to quit.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return nullptr;
    return std::make_unique<SdlBackend>();
}

std::string SdlUnavailableCause() {
    if (unavailable.empty()) return {};
    return "No window can be opened: SDL2 cannot be loaded (" + unavailable +
           "). Install Debian's libsdl2-2.0-0, or run with TARVIK_VIDEO=headless and a "
           "TARVIK_SCRIPT, or render with /K.\n";
}

SdlWindowState SdlBackendState() {
    return active != nullptr ? active->State() : SdlWindowState{};
}

void SdlPushCloseEvent() {
    if (sdl == nullptr) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    sdl->PushEvent(&e);
}

void SdlPushDrop(const char* path) {
    if (sdl == nullptr) return;
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = sdl->strdup(path);
    sdl->PushEvent(&e);
}

void SdlPushKey(const char* name) {
    if (sdl == nullptr) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sdl->GetKeyFromName(name);
    sdl->PushEvent(&e);
}

}  // namespace platform
