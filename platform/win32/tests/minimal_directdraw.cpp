// vellanor-minimal-directdraw: the least a DirectDraw game does each frame, for the CPU
// comparison under Wine: a 640 x 480 x 16 exclusive mode, the back buffer locked, filled and
// flipped at 60 presents per second, sleeping to each present's due time without a spin, and
// four WAV files in DirectSound buffers played by a schedule.
//   vellanor-minimal-directdraw DATA_FOLDER SCHEDULE PRESENTS MARK_FOLDER
// SCHEDULE has lines "PRESENT SLOT": after that many presents the slot (1 blip, 2 catch, 3 level,
// 4 intro) plays with Stop, SetCurrentPosition(0), Play(0, 0, 0). At present 120 the file
// `start` is written into MARK_FOLDER and after PRESENTS presents the file `end`; the program
// then waits 3 s (so its CPU can be read) and exits.
#include <windows.h>

#include <ddraw.h>
#include <dsound.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The fill loop writes one unsigned short per pixel, so DEPTH has to stay 16 unless that loop
// changes with it.
constexpr int WIDTH = 640, HEIGHT = 480, DEPTH = 16;
constexpr long long START_MARK = 120;

// Every message gets the default handling, so no window message ends the run; only the PRESENTS
// count does.
LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// The file stays empty: its existence alone is the signal to whoever watches the folder.
void mark(const std::string& folder, const char* name) {
    if (std::FILE* f = std::fopen((folder + "\\" + name).c_str(), "w")) std::fclose(f);
}

// A canonical WAV file in a secondary buffer; null when it cannot be read.
LPDIRECTSOUNDBUFFER load_sound(LPDIRECTSOUND sound, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(f);
    // 44 bytes is the smallest header accepted: 20 bytes up to the format body, 16 of format, 8 of
    // data chunk header. The check also makes the fixed-offset reads below stay inside the vector.
    if (bytes.size() < 44) return nullptr;
    DWORD format_size = 0, data_size = 0;
    std::memcpy(&format_size, &bytes[16], 4);
    if (28 + format_size > bytes.size()) return nullptr;
    // The format body starts at byte 20, so the data size lies 4 bytes past its end, after the
    // chunk's tag, and the samples 8 bytes past it. With a 16-byte format that is offset 40 for
    // the size and 44 for the samples.
    std::memcpy(&data_size, &bytes[24 + format_size], 4);
    if (28 + format_size + data_size > bytes.size()) return nullptr;
    WAVEFORMATEX format{};
    // Only the 16 bytes of the plain PCM fields are copied; cbSize keeps its zero from the
    // initialiser.
    std::memcpy(&format, &bytes[20], 16);
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    // Global focus keeps the sound audible when another window has the focus.
    description.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = data_size;
    description.lpwfxFormat = &format;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    if (sound->CreateSoundBuffer(&description, &buffer, nullptr) != DS_OK) return nullptr;
    void* region = nullptr;
    DWORD region_bytes = 0;
    // A lock from offset 0 over the whole buffer cannot wrap round its end, so the second region
    // is not asked for.
    if (buffer->Lock(0, data_size, &region, &region_bytes, nullptr, nullptr, 0) == DS_OK) {
        std::memcpy(region, &bytes[28 + format_size], region_bytes);
        buffer->Unlock(region, region_bytes, nullptr, 0);
    }
    return buffer;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATA SCHEDULE PRESENTS MARKS\n", argv[0]);
        return 2;
    }
    const std::string data = argv[1], marks = argv[4];
    const long long presents = std::atoll(argv[3]);
    std::vector<std::pair<long long, int>> schedule;
    if (std::FILE* f = std::fopen(argv[2], "r")) {
        long long at;
        int slot;
        while (std::fscanf(f, "%lld %d", &at, &slot) == 2) schedule.emplace_back(at, slot);
        std::fclose(f);
    }

    WNDCLASSA window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "VellanorMinimal";
    RegisterClassA(&window_class);
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST, "VellanorMinimal", "Minimal", WS_POPUP | WS_VISIBLE, 0, 0,
                        WIDTH, HEIGHT, nullptr, nullptr, window_class.hInstance, nullptr);

    LPDIRECTSOUND sound = nullptr;
    LPDIRECTSOUNDBUFFER primary = nullptr;
    LPDIRECTSOUNDBUFFER sounds[5] = {};
    if (DirectSoundCreate(nullptr, &sound, nullptr) != DS_OK) return 1;
    sound->SetCooperativeLevel(window, DSSCL_PRIORITY);
    DSBUFFERDESC primary_description{};
    primary_description.dwSize = sizeof primary_description;
    primary_description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (sound->CreateSoundBuffer(&primary_description, &primary, nullptr) != DS_OK) return 1;
    WAVEFORMATEX output{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    primary->SetFormat(&output);
    const char* names[5] = {nullptr, "blip", "catch", "level", "intro"};
    for (int slot = 1; slot <= 4; ++slot) {
        sounds[slot] = load_sound(sound, data + "\\" + names[slot] + ".wav");
    }

    LPDIRECTDRAW7 ddraw = nullptr;
    if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&ddraw), IID_IDirectDraw7, nullptr) !=
        DD_OK) {
        return 1;
    }
    ddraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (ddraw->SetDisplayMode(WIDTH, HEIGHT, DEPTH, 0, 0) != DD_OK) return 1;
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.dwBackBufferCount = 1;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    LPDIRECTDRAWSURFACE7 front = nullptr, back = nullptr;
    if (ddraw->CreateSurface(&description, &front, nullptr) != DD_OK) return 1;
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    if (front->GetAttachedSurface(&caps, &back) != DD_OK) return 1;

    timeBeginPeriod(1);
    LARGE_INTEGER frequency, now, due;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&due);
    const LONGLONG period = frequency.QuadPart / 60;
    size_t next = 0;
    for (long long present = 1; present <= presents; ++present) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        for (; next < schedule.size() && schedule[next].first < present; ++next) {
            const int slot = schedule[next].second;
            LPDIRECTSOUNDBUFFER buffer = slot >= 1 && slot <= 4 ? sounds[slot] : nullptr;
            if (!buffer) continue;
            buffer->Stop();
            buffer->SetCurrentPosition(0);
            buffer->Play(0, 0, 0);
        }
        DDSURFACEDESC2 locked{};
        locked.dwSize = sizeof locked;
        if (back->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) == DD_OK) {
            const unsigned short colour = static_cast<unsigned short>(present * 0x21);
            for (DWORD y = 0; y < locked.dwHeight; ++y) {
                unsigned short* row = reinterpret_cast<unsigned short*>(
                    static_cast<unsigned char*>(locked.lpSurface) + y * locked.lPitch);
                for (DWORD x = 0; x < locked.dwWidth; ++x) row[x] = colour;
            }
            back->Unlock(nullptr);
        }
        front->Flip(nullptr, DDFLIP_WAIT);
        // One Sleep to the next due time, in milliseconds rounded up, and no spin; a frame more
        // than a period late starts the schedule again from now.
        due.QuadPart += period;
        QueryPerformanceCounter(&now);
        if (now.QuadPart - due.QuadPart > period) due = now;
        const LONGLONG left = due.QuadPart - now.QuadPart;
        if (left > 0) {
            Sleep(static_cast<DWORD>((left * 1000 + frequency.QuadPart - 1) / frequency.QuadPart));
        }
        if (present == START_MARK) mark(marks, "start");
    }
    mark(marks, "end");
    Sleep(3000);
    return 0;
}
