// Tells a real picture from a blank one: a screenshot passes when it has many colours and no
// single colour covers nearly all of it.
//   png_check FILE [MIN_COLOURS]
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: png_check FILE [MIN_COLOURS]\n");
        return 2;
    }
    const int minColours = argc > 2 ? std::atoi(argv[2]) : 24;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "png_check: cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    std::unordered_map<unsigned, long> counts;
    const long total = static_cast<long>(w) * h;
    for (long i = 0; i < total; ++i) {
        // 5 bits a channel, so that one colour's gradient does not pass for many colours
        const unsigned key = (px[i * 3] >> 3) << 10 | (px[i * 3 + 1] >> 3) << 5 | (px[i * 3 + 2] >> 3);
        ++counts[key];
    }
    stbi_image_free(px);
    long top = 0;
    for (const auto& [k, c] : counts)
        if (c > top) top = c;
    const double share = total > 0 ? static_cast<double>(top) / static_cast<double>(total) : 1.0;
    std::printf("%s: %dx%d, %zu colours, the commonest covers %.1f%%\n", argv[1], w, h, counts.size(), share * 100.0);
    if (w < 64 || h < 64 || static_cast<int>(counts.size()) < minColours || share > 0.9) {
        std::fprintf(stderr, "png_check: %s looks blank\n", argv[1]);
        return 1;
    }
    return 0;
}
