// Tells whether two screenshots show the same picture: same size, and on average the channels
// differ by at most MAX_MEAN (0-255), with at most MAX_SHARE percent of the pixels far apart.
//   png_compare A.png B.png [MAX_MEAN] [MAX_SHARE]
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>

// Exits with 0 when the pictures match within the limits, 1 when they differ or one cannot be
// read, and 2 when a file name is missing.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: png_compare A.png B.png [MAX_MEAN] [MAX_SHARE]\n");
        return 2;
    }
    const double maxMean = argc > 3 ? std::atof(argv[3]) : 4.0;
    const double maxShare = argc > 4 ? std::atof(argv[4]) : 3.0;
    int wa = 0, ha = 0, wb = 0, hb = 0, n = 0;
    // Asking for 3 channels makes stb_image convert grey or alpha files to RGB, so one index fits
    // both buffers.
    unsigned char* a = stbi_load(argv[1], &wa, &ha, &n, 3);
    unsigned char* b = stbi_load(argv[2], &wb, &hb, &n, 3);
    if (!a || !b) {
        std::fprintf(stderr, "png_compare: cannot read %s\n", !a ? argv[1] : argv[2]);
        // Either pointer may be null here; stbi_image_free passes it to free, which accepts null.
        stbi_image_free(a);
        stbi_image_free(b);
        return 1;
    }
    // The loop below walks both buffers with one pixel count, so unequal sizes must stop here.
    if (wa != wb || ha != hb) {
        std::fprintf(stderr, "png_compare: %dx%d against %dx%d\n", wa, ha, wb, hb);
        stbi_image_free(a);
        stbi_image_free(b);
        return 1;
    }
    const long pixels = static_cast<long>(wa) * ha;
    double sum = 0;
    long far = 0;
    for (long i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(static_cast<int>(a[i * 3 + c]) - static_cast<int>(b[i * 3 + c]));
            sum += d;
            if (d > worst) worst = d;
        }
        // Judged by the worst channel: a pixel off by (0, 0, 49) counts, one off by (48, 48, 48)
        // does not.
        if (worst > 48) ++far;
    }
    stbi_image_free(a);
    stbi_image_free(b);
    const double mean = pixels > 0 ? sum / (3.0 * static_cast<double>(pixels)) : 0.0;
    const double share = pixels > 0 ? 100.0 * static_cast<double>(far) / static_cast<double>(pixels) : 0.0;
    std::printf("%s vs %s: mean difference %.2f, %.2f%% of the pixels far apart\n", argv[1], argv[2], mean, share);
    // Either limit alone fails the pair: with the defaults, 4% of pixels off by 60 in each channel
    // gives mean 2.4, which passes, but share 4, which fails.
    if (mean > maxMean || share > maxShare) {
        std::fprintf(stderr, "png_compare: the pictures differ (limits: mean %.2f, %.2f%%)\n", maxMean, maxShare);
        return 1;
    }
    return 0;
}
