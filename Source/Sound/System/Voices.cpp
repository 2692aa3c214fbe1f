/*
 * Queues voice messages and plays them, one at a time, on a single mixer channel as the game clock
 * reaches them. PlayVoice first offers a request to the capture list and otherwise hands it to the
 * published sound system. That system's QueueVoice checks the voice option, the file name,
 * duplicates and the sample before it stores a timed request. Each call of UpdateVoices starts the
 * requests that are due while the channel is free and drops those past their expiry. ClearVoices
 * empties the published system's queue, and PlayIntroVoice plays at once without any queue.
 */
#include "Sound/System/SoundSystem.h"

#include "Services/GameClock.h"

#include <algorithm>
#include <fmt/core.h>

namespace
{
// File stems of the voice ids; 4 to 12 announce the nine weapons in order.
constexpr std::array<std::string_view, FSoundSystem::VoiceCount> VoiceNames = {
    "code",        "key",        "bonus",          "malus",     "gun",       "grenade",   "rockets",  "flame",
    "saw",         "homing",     "lazer",          "pulsar",    "mine",      "need-code", "need-key", "need-cash",
    "game-saved",  "game-over",  "high-speed",     "low-speed", "help",      "inventory", "map",      "menu",
    "pause",       "",           "shield-low",     "warning",   "watch-out", "take-care", "locked",   "wake-up",
    "waiting-for", "what-doing", "forget-mission", "ariba",     "laugh-1",   "looser",    "sad-man",  "well-done",
    "yeepee",      "yeah",       "come-on",        "hey",       "ooh",       "yo",        "give-me",  "the-best",
    "want-more",
};

constexpr uint32_t VoiceChannel = 5;
constexpr uint32_t VoicePriority = 191;
} // namespace

std::string FSoundSystem::VoiceFileName(uint8_t Id) const
{
    // An id past the table, or one whose stem is empty, gives no file name, and QueueVoice takes
    // that as a refusal.
    if (Id >= VoiceNames.size() || VoiceNames[Id].empty())
    {
        return {};
    }
    // VoiceType 2 picks the french folder and every other value picks the english one; id 0, for
    // example, gives "english\v-code.wav".
    return fmt::format("{}\\v-{}.wav", VoiceType == 2 ? "french" : "english", VoiceNames[Id]);
}

bool FSoundSystem::PlayVoice(uint8_t Id, int32_t Delay, uint32_t Duration, uint32_t Grace)
{
    // A remote player's voices are sent to that player, not spoken here.
    if (CaptureVoice(FVoiceEvent{Id, Delay, Duration, Grace}))
    {
        return false;
    }
    // Queues on the published system rather than on this object, so it returns false whenever none
    // is published.
    return ActiveSoundSystem && ActiveSoundSystem->QueueVoice(Id, Delay, Duration, Grace);
}

bool FSoundSystem::QueueVoice(uint8_t Id, int32_t Delay, uint32_t Duration, uint32_t Grace)
{
    if (!Audio.bVoices)
    {
        return false;
    }
    const std::string FileName = VoiceFileName(Id);
    if (FileName.empty())
    {
        return false;
    }
    // An id that is still in the queue, played or not, is refused, so repeated requests do not
    // stack.
    const bool bQueued = std::any_of(VoiceQueue.begin(), VoiceQueue.end(),
                                     [Id](const FVoiceRequest& Request) { return Request.Id == Id; });
    // Looked up now so that the file is decoded when queued, not when due.
    if (bQueued || !FindSample(FileName))
    {
        return false;
    }
    // For example, with the clock at 10000, Delay 500, Duration 2000 and Grace 1000, the request
    // starts at 10500 and expires at 13500.
    const int64_t Start = GameClockMs() + Delay;
    VoiceQueue.push_back(FVoiceRequest{Id, Start, Duration, Start + Duration + Grace, false});
    return true;
}

void FSoundSystem::ClearVoices()
{
    if (ActiveSoundSystem)
    {
        ActiveSoundSystem->VoiceQueue.clear();
    }
}

void FSoundSystem::UpdateVoices()
{
    // The volume is set again on every update, so a changed VoicesVolume reaches the channel.
    Mixer.SetVolume(VoiceChannel, Audio.VoicesVolume);
    const int64_t Now = GameClockMs();
    for (FVoiceRequest& Request : VoiceQueue)
    {
        if (Request.bPlayed || Now < Request.Start)
        {
            continue;
        }
        // A request is marked played even when it is dropped, so a due request is tried once and
        // afterwards only waits for its expiry.
        Request.bPlayed = true;
        // A voice never cuts one that started less than its duration ago; a
        // request that finds the channel busy is dropped unheard.
        if (VoiceBusyUntil == 0 || Now >= VoiceBusyUntil)
        {
            VoiceBusyUntil = Now + Request.Duration;
            PlayVoiceRequest(Request);
        }
    }
    // Requests leave the queue only at expiry, so a played id keeps blocking repeats until Start +
    // Duration + Grace.
    std::erase_if(VoiceQueue, [Now](const FVoiceRequest& Request) { return Now >= Request.Expiry; });
}

void FSoundSystem::PlayVoiceRequest(const FVoiceRequest& Request)
{
    const uint32_t Bit = Sound::ChannelBit(VoiceChannel);
    // Stops whatever holds the voice channel before the new sample starts.
    Mixer.Stop(Bit);
    Mixer.Play(FindSample(VoiceFileName(Request.Id)), false, VoicePriority, Bit, std::nullopt, std::nullopt, 0.0f);
}

void FSoundSystem::PlayIntroVoice()
{
    const uint32_t Bit = Sound::ChannelBit(VoiceChannel);
    Mixer.Stop(Bit);
    // Bypasses the queue and the busy time, and so it can cut a queued voice that is playing.
    Mixer.Play(FindSample(VoiceType == 2 ? "v-intro-fr.wav" : "v-intro-uk.wav"), false, VoicePriority, Bit,
               Audio.VoicesVolume, std::nullopt, 0.0f);
}
