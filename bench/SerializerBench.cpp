// The binary serializer over a memory stream, beside a plain memcpy of the
// same bytes. Each write benchmark fills an emptied stream (its memory kept);
// each read benchmark reads a filled stream from the start.
#include <orvan/IO/MemoryStream.h>
#include <orvan/template/Serializer.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Orvan::Core::MemoryStream;
using Orvan::Core::Serializer;

// 4096 values counted at four bytes each make 16384 bytes per iteration, the first size that
// BM_Memcpy copies.
constexpr int integerCount = 4096;
constexpr int shortStringCount = 4096;
// Short enough for the buffer that the common std::string implementations keep inside the object,
// so these strings need no heap block of their own.
const std::string shortString = "property value";  // 14 bytes
constexpr std::size_t largeStringSize = std::size_t{1} << 20;

// Runs after the timed loop, when iterations() holds the final count, and multiplies it by the
// bytes of a single iteration.
void setBytes(benchmark::State& state, std::size_t perIteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * perIteration));
}

void BM_WriteInt32(benchmark::State& state) {
  MemoryStream stream;
  Serializer serializer(&stream);
  for (auto _ : state) {
    // Without this the stream would grow with every iteration, and the later ones would measure
    // larger and larger buffers.
    stream.clear();
    for (std::int32_t i = 0; i < integerCount; ++i) serializer << i;
    benchmark::DoNotOptimize(stream.getBytes().data());
  }
  setBytes(state, integerCount * 4);
}
BENCHMARK(BM_WriteInt32);

void BM_ReadInt32(benchmark::State& state) {
  MemoryStream stream;
  Serializer serializer(&stream);
  // The stream is filled before the timed loop, so only the reads are measured.
  for (std::int32_t i = 0; i < integerCount; ++i) serializer << i;
  for (auto _ : state) {
    // Every iteration consumes the whole stream, so the next one has to start again at the first
    // value.
    stream.rewind();
    std::int32_t value = 0;
    for (int i = 0; i < integerCount; ++i) {
      serializer >> value;
      // Applied to each value, not just the last, so that the compiler cannot drop the reads whose
      // results are overwritten.
      benchmark::DoNotOptimize(value);
    }
  }
  setBytes(state, integerCount * 4);
}
BENCHMARK(BM_ReadInt32);

void BM_WriteShortString(benchmark::State& state) {
  MemoryStream stream;
  Serializer serializer(&stream);
  for (auto _ : state) {
    stream.clear();
    for (int i = 0; i < shortStringCount; ++i) serializer << shortString;
    benchmark::DoNotOptimize(stream.getBytes().data());
  }
  // Each string counts four bytes on top of its characters: 4 + 14 = 18, times 4096 gives 73728
  // bytes.
  setBytes(state, shortStringCount * (4 + shortString.size()));
}
BENCHMARK(BM_WriteShortString);

void BM_ReadShortString(benchmark::State& state) {
  MemoryStream stream;
  Serializer serializer(&stream);
  for (int i = 0; i < shortStringCount; ++i) serializer << shortString;
  // Declared outside the loop so that one string object receives every read and can keep its
  // capacity between them.
  std::string value;
  for (auto _ : state) {
    stream.rewind();
    for (int i = 0; i < shortStringCount; ++i) {
      serializer >> value;
      benchmark::DoNotOptimize(value.data());
    }
  }
  setBytes(state, shortStringCount * (4 + shortString.size()));
}
BENCHMARK(BM_ReadShortString);

void BM_WriteLargeString(benchmark::State& state) {
  // Built once before timing, so the cost of filling 1 MiB stays out of the result.
  const std::string text(largeStringSize, 'x');
  MemoryStream stream;
  Serializer serializer(&stream);
  for (auto _ : state) {
    stream.clear();
    serializer << text;
    benchmark::DoNotOptimize(stream.getBytes().data());
  }
  setBytes(state, 4 + largeStringSize);
}
BENCHMARK(BM_WriteLargeString);

void BM_ReadLargeString(benchmark::State& state) {
  MemoryStream stream;
  Serializer serializer(&stream);
  serializer << std::string(largeStringSize, 'x');
  std::string value;
  for (auto _ : state) {
    stream.rewind();
    serializer >> value;
    benchmark::DoNotOptimize(value.data());
  }
  setBytes(state, 4 + largeStringSize);
}
BENCHMARK(BM_ReadLargeString);

/// The floor: copying the same number of bytes with one memcpy.
void BM_Memcpy(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const std::vector<char> source(size, 'x');
  std::vector<char> target(size);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), size);
    benchmark::DoNotOptimize(target.data());
    // Makes the compiler assume that the copied bytes are read, so the memcpy has to be carried
    // out in every iteration.
    benchmark::ClobberMemory();
  }
  setBytes(state, size);
}
// The sizes match the byte counts of the integer, short string and large string benchmarks: 16384,
// 73728 and 1048580. The 14 repeats the length of shortString and has to change with it.
BENCHMARK(BM_Memcpy)
    ->Arg(integerCount * 4)
    ->Arg(static_cast<std::int64_t>(shortStringCount*(4 + 14)))
    ->Arg(static_cast<std::int64_t>(4 + largeStringSize));

}  // namespace

BENCHMARK_MAIN();
