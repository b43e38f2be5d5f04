#pragma once
// The music of a built-in menu: a sound file with the used range and its fades,
// in media-framework ticks. Callers open `movie().path` with the media framework.
#include <QString>
#include <cstdint>

class DVDMenuMusic {
public:
    struct Movie {
        QString path;
        int64_t trimStart = 0;
        int64_t trimStop = 0;
        int64_t fadeIn = 0;
        int64_t fadeOut = 0;
        int64_t trimDuration() const { return trimStop - trimStart; }
    };

    explicit DVDMenuMusic(Movie movie) : movie_(std::move(movie)) {}
    const Movie& movie() const { return movie_; }

private:
    Movie movie_;
};
