#include "Sound/Mixer/Device.h"
#include "Sound/Mixer/Mixer.h"

#include <dlfcn.h>
#include <fmt/core.h>

namespace Sound
{
namespace
{
void ReportNoDevice(const char* Step, ma_result Result)
{
    fmt::print(stderr, "Sound: {} failed ({}); the game goes on without sound\n", Step, ma_result_description(Result));
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints a page of configuration errors on a machine without a sound
// card; the one line of ReportNoDevice says all the player needs. The library
// stays loaded so the quiet handler outlives this call.
void QuietAlsaErrors()
{
    using FErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    static const bool bDone = []
    {
        void* Library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!Library)
        {
            return true;
        }
        using FSetHandler = int (*)(FErrorHandler);
        if (auto SetHandler = reinterpret_cast<FSetHandler>(dlsym(Library, "snd_lib_error_set_handler")))
        {
            SetHandler(&IgnoreAlsaError);
        }
        return true;
    }();
    (void)bDone;
}

ma_device_config MakeDeviceConfig(const FDeviceSettings& Settings, FMixer& Mixer)
{
    ma_device_config Config = ma_device_config_init(ma_device_type_playback);
    Config.playback.format = ma_format_f32;
    Config.playback.channels = Settings.bMono ? 1 : 2;
    Config.sampleRate = Settings.Frequency;
    Config.dataCallback = &FMixer::MixCallback;
    Config.pUserData = &Mixer;
    return Config;
}
} // namespace

FDevice::~FDevice()
{
    // Uninitialising stops the device thread: no callback runs afterwards.
    if (bInitialised)
    {
        ma_device_uninit(&Device);
    }
    if (bHasContext)
    {
        ma_context_uninit(&Context);
    }
}

void FMixer::CloseDevice()
{
    // Never under the mutex: stopping waits for a callback that takes it.
    Device.reset();
    std::lock_guard Lock(Mutex);
    DeviceRate = 0;
}

bool FMixer::OpenDevice(const FDeviceSettings& NewSettings, EAudioBackend Backend)
{
    CloseDevice();
    {
        std::lock_guard Lock(Mutex);
        Settings = NewSettings;
    }
    auto NewDevice = std::make_unique<FDevice>();
    ma_context* Context = nullptr;
    if (Backend == EAudioBackend::Null)
    {
        const ma_backend NullBackend = ma_backend_null;
        const ma_result Result = ma_context_init(&NullBackend, 1, nullptr, &NewDevice->Context);
        if (Result != MA_SUCCESS)
        {
            ReportNoDevice("ma_context_init", Result);
            return false;
        }
        NewDevice->bHasContext = true;
        Context = &NewDevice->Context;
    }
    else
    {
        QuietAlsaErrors();
    }
    const ma_device_config Config = MakeDeviceConfig(NewSettings, *this);
    if (const ma_result Result = ma_device_init(Context, &Config, &NewDevice->Device); Result != MA_SUCCESS)
    {
        ReportNoDevice("ma_device_init", Result);
        return false;
    }
    NewDevice->bInitialised = true;
    // The library's last resort plays into nothing: without a real device
    // the game is better off knowing it has no sound.
    if (Backend == EAudioBackend::Default && NewDevice->Device.pContext->backend == ma_backend_null)
    {
        ReportNoDevice("opening a playback device", MA_NO_DEVICE);
        return false;
    }
    {
        std::lock_guard Lock(Mutex);
        DeviceRate = NewDevice->Device.sampleRate;
        RebuildReverb();
    }
    if (const ma_result Result = ma_device_start(&NewDevice->Device); Result != MA_SUCCESS)
    {
        ReportNoDevice("ma_device_start", Result);
        NewDevice.reset();
        std::lock_guard Lock(Mutex);
        DeviceRate = 0;
        return false;
    }
    NewDevice->bStarted = true;
    Device = std::move(NewDevice);
    return true;
}

void FMixer::MixCallback(ma_device* Device, void* Output, const void*, uint32_t FrameCount)
{
    static_cast<FMixer*>(Device->pUserData)->Render(static_cast<float*>(Output), FrameCount);
}
} // namespace Sound
