// The One Euro filter (Casiez, Roussel and Vogel, CHI 2012): a low-pass filter whose cutoff
// rises with the speed of the signal, so that a still value does not tremble and a moving one
// does not lag. This one filters several values together (the points of one face) with one
// cutoff, so that the points of a face keep their shape while it moves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace pindle::faces {

struct OneEuroSettings {
    double minimumCutoff = 1.0;     // Hz, the cutoff of a still signal
    double speedCoefficient = 0.0;  // Hz more per unit of speed (after the speed scale)
    double derivativeCutoff = 1.0;  // Hz, the low-pass of the speed itself
    // How many of the first values give the speed (0: all of them), so that values that are
    // noisier than the rest (a face's ears) do not open the filter for all.
    std::size_t speedValues = 0;
};

class OneEuroFilter {
  public:
    explicit OneEuroFilter(OneEuroSettings settings = {}) : settings_(settings) {}

    // The filtered values at `seconds`. The first call, a call with a different number of
    // values and a time not after the last one start again from the values as given. The speed
    // is the largest of the values' speeds (or of the first speedValues'), divided by `speedScale`
    // (e.g. the size of the face, so that the same movement relative to the face is smoothed alike
    // at any size).
    const std::vector<double>& filter(std::span<const double> values, double seconds,
                                      double speedScale = 1.0) {
        const double dt = seconds - lastSeconds_;
        if (!started_ || values.size() != values_.size() || !(dt > 0)) {
            values_.assign(values.begin(), values.end());
            derivatives_.assign(values.size(), 0.0);
            lastSeconds_ = seconds;
            started_ = true;
            return values_;
        }
        const double derivativeAlpha = alpha(settings_.derivativeCutoff, dt);
        double speed = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double raw = (values[i] - values_[i]) / dt;
            derivatives_[i] += derivativeAlpha * (raw - derivatives_[i]);
            if (settings_.speedValues == 0 || i < settings_.speedValues)
                speed = std::max(speed, std::fabs(derivatives_[i]));
        }
        if (speedScale > 0) speed /= speedScale;
        const double a = alpha(settings_.minimumCutoff + settings_.speedCoefficient * speed, dt);
        for (std::size_t i = 0; i < values.size(); ++i) values_[i] += a * (values[i] - values_[i]);
        lastSeconds_ = seconds;
        return values_;
    }

    void reset() { started_ = false; }

  private:
    // The smoothing factor of a first-order low-pass with this cutoff, for a step of dt.
    static double alpha(double cutoff, double dt) {
        const double tau = 1.0 / (2 * std::numbers::pi * cutoff);
        return 1.0 / (1.0 + tau / dt);
    }

    OneEuroSettings settings_;
    bool started_ = false;
    double lastSeconds_ = 0;
    std::vector<double> values_;
    std::vector<double> derivatives_;
};

}  // namespace pindle::faces
