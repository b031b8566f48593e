/*
 * Turns a checked recipe into float samples at 44.1 kHz. Synthesise validates the recipe, converts
 * its seconds to a sample count and hands both to one generator per kind, which computes the
 * samples one at a time. The two noise kinds share SmoothedNoise, which reseeds the global random
 * sequence, and the tone and burst kinds share Envelope. The generators divide by recipe values
 * and by the length without checks of their own, so they rely on Synthesise having run its range
 * checks first.
 */
#include "sounds/SoundSynth.h"

#include "builder/BuildError.h"

#include "Platform/Random.h"

#include <algorithm>
#include <cmath>

namespace Builder
{
    namespace
    {
        constexpr int32_t Rate = 44100;
        constexpr double TwoPi = 6.283185307179586;

        // Rises over 5 ms, then decays to silence at the end of the sound.
        float Envelope(size_t i, size_t length)
        {
            // The first sample is exactly 0 and the last close to it, so the sound starts and
            // stops without a click. The exponential is down to exp(-2), about 0.14, halfway
            // through; it would still be at 0.018 at the end, so the last factor brings the final
            // 5% down linearly.
            const double t = double(i) / Rate;
            const double attack = std::min(1.0, t / 0.005);
            const double left = double(length - i) / double(length);
            return float(attack * std::exp(-4.0 * (1.0 - left)) * std::min(1.0, left * 20.0));
        }

        double Noise()
        {
            return Platform::Rand() / double(Platform::kRandMax) * 2.0 - 1.0;
        }

        double MidiToHz(int32_t note)
        {
            // Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880 Hz.
            return 440.0 * std::pow(2.0, (note - 69) / 12.0);
        }

        std::vector<float> Tone(const SoundRecipe& r, size_t length)
        {
            std::vector<float> out(length);
            double phase = 0;
            for (size_t i = 0; i < length; ++i)
            {
                // Exponential glide: equal musical steps per unit of time.
                const double f = r.frequency * std::pow(double(r.sweepTo) / r.frequency, double(i) / double(length));
                // The phase is summed step by step because the frequency changes with every
                // sample; sin(TwoPi * f * t) with a moving f would sweep at the wrong pitch. A
                // glide from 440 to 880 Hz passes about 622 Hz halfway.
                phase += TwoPi * f / Rate;
                out[i] = float(std::sin(phase) * r.volume) * Envelope(i, length);
            }
            return out;
        }

        std::vector<float> SmoothedNoise(size_t length, double smoothing)
        {
            // Reseeding here makes a sound independent of which sounds were built before it.
            Platform::SeedRand(1);
            std::vector<float> out(length);
            // The tiny starting peak keeps the division below from being by zero.
            double y = 0, peak = 1e-9;
            for (size_t i = 0; i < length; ++i)
            {
                // A one-pole low-pass: 0 passes the noise unchanged, while 0.9 keeps nine tenths
                // of the previous value.
                y = smoothing * y + (1.0 - smoothing) * Noise();
                out[i] = float(y);
                peak = std::max(peak, std::fabs(y));
            }
            // Heavy smoothing shrinks the signal, so it is scaled to a peak of 1 before the
            // callers apply the volume.
            for (float& s : out)
                s = float(s / peak);
            return out;
        }

        std::vector<float> NoiseBurst(const SoundRecipe& r, size_t length)
        {
            std::vector<float> out = SmoothedNoise(length, r.smoothing);
            for (size_t i = 0; i < length; ++i)
                out[i] *= r.volume * Envelope(i, length);
            return out;
        }

        // The last `fade` samples of one extra stretch are blended into the start, so the last
        // sample runs on into the first when the sound loops.
        std::vector<float> Ambient(const SoundRecipe& r, size_t length)
        {
            // A quarter of a second, or a quarter of the sound if that is shorter.
            const size_t fade = std::min(length / 4, size_t(Rate / 4));
            std::vector<float> raw = SmoothedNoise(length + fade, r.smoothing);
            std::vector<float> out(length);
            for (size_t i = 0; i < length; ++i)
            {
                double s = raw[i];
                if (i < fade)
                {
                    const double w = double(i) / double(fade);
                    // At i = 0 this is raw[length], the sample that follows raw[length - 1], where
                    // the loop ends; by i = fade it is raw[i] alone.
                    s = raw[i] * w + raw[length + i] * (1.0 - w);
                }
                // Two whole swells over the loop.
                const double swell = 0.75 + 0.25 * std::sin(TwoPi * 2.0 * double(i) / double(length));
                out[i] = float(s * swell * r.volume);
            }
            return out;
        }

        std::vector<float> Music(const SoundRecipe& r, size_t length)
        {
            std::vector<float> out(length * 2, 0.0f);
            const size_t beat = size_t(Rate * 60.0 / r.tempo);
            for (size_t i = 0; i < length; ++i)
            {
                // At 120 beats per minute a beat is 22050 samples, so sample 50000 lies in beat 2,
                // 5900 samples in. The modulo below repeats the notes when the piece outlasts
                // them.
                const size_t b = i / beat, inBeat = i % beat;
                const double t = double(inBeat) / Rate;
                double melody = 0, bass = 0;
                if (!r.notes.empty())
                {
                    if (const int32_t note = r.notes[b % r.notes.size()])
                    {
                        const double f = MidiToHz(note);
                        // The sine restarts at each beat, so the level must reach zero at both
                        // ends of it: a 10 ms rise, a decay, then a 200-sample release.
                        const double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t) * std::min(1.0, double(beat - inBeat) / 200.0);
                        melody = env * (std::sin(TwoPi * f * t) + 0.3 * std::sin(TwoPi * 2.0 * f * t));
                    }
                }
                if (!r.bass.empty())
                {
                    const size_t bar = beat * 4, inBar = i % bar;
                    if (const int32_t note = r.bass[(i / bar) % r.bass.size()])
                    {
                        const double tb = double(inBar) / Rate;
                        const double env = std::min(1.0, tb / 0.02) * std::min(1.0, double(bar - inBar) / 400.0);
                        bass = 0.6 * env * std::sin(TwoPi * MidiToHz(note) * tb);
                    }
                }
                // Fades in and out over half a second at the ends of the whole piece.
                const double edge = std::min({1.0, double(i) / (Rate / 2), double(length - i) / (Rate / 2)});
                // 1.9 is the largest melody, 1 + 0.3, plus the largest bass, 0.6, so neither
                // channel can exceed the volume.
                const double scale = r.volume * edge / 1.9;
                out[2 * i] = float((0.6 * melody + 0.4 * bass) * scale);
                out[2 * i + 1] = float((0.4 * melody + 0.6 * bass) * scale);
            }
            return out;
        }
    }

    SynthSound Synthesise(const SoundRecipe& recipe, const std::string& where)
    {
        // Written as a negated range so that NaN, which fails every comparison, is rejected too.
        if (!(recipe.seconds > 0.01f && recipe.seconds <= 600.0f))
            throw BuildError(where, "\"seconds\" must be above 0.01 and at most 600");
        if (!(recipe.volume > 0.0f && recipe.volume <= 1.0f))
            throw BuildError(where, "\"volume\" must be in (0, 1]");
        if (!(recipe.smoothing >= 0.0f && recipe.smoothing <= 0.999f))
            throw BuildError(where, "\"smoothing\" must be in [0, 0.999]");
        const size_t length = size_t(double(recipe.seconds) * Rate);

        SynthSound sound;
        sound.rate = Rate;
        if (recipe.kind == "tone")
        {
            // The upper limit stays below half the sample rate, 22050 Hz, above which a sine would
            // fold back to a lower pitch. The lower limit also keeps Tone from dividing by zero.
            if (!(recipe.frequency >= 20.0f && recipe.frequency <= 20000.0f && recipe.sweepTo >= 20.0f && recipe.sweepTo <= 20000.0f))
                throw BuildError(where, "\"frequency\" and \"sweepTo\" must be in [20, 20000] Hz");
            sound.samples = Tone(recipe, length);
        }
        else if (recipe.kind == "noise")
            sound.samples = NoiseBurst(recipe, length);
        else if (recipe.kind == "ambient")
            sound.samples = Ambient(recipe, length);
        else if (recipe.kind == "music")
        {
            if (!(recipe.tempo >= 20.0f && recipe.tempo <= 400.0f))
                throw BuildError(where, "\"tempo\" must be in [20, 400] beats per minute");
            for (int32_t note : recipe.notes)
                if (note < 0 || note > 127)
                    throw BuildError(where, "notes are MIDI numbers in [0, 127]");
            for (int32_t note : recipe.bass)
                if (note < 0 || note > 127)
                    throw BuildError(where, "bass notes are MIDI numbers in [0, 127]");
            // Must match the interleaved pairs Music returns, which hold 2 * length floats.
            sound.channels = 2;
            sound.samples = Music(recipe, length);
        }
        else
            throw BuildError(where, "unknown sound kind \"" + recipe.kind + "\" (tone, noise, ambient, music)");
        return sound;
    }
}
