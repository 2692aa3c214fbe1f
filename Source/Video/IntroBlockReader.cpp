/*
 * Reads one block step a symbol at a time through a fresh FIntroBitReader placed at BitPosition,
 * and returns the step with the position after it, which the fast reader seeks to.
 */
#include "Video/IntroBlockReader.h"

FIntroBlockReader::FSlowStep FIntroBlockReader::ReadStepSlowly(std::span<const uint8_t> Bytes, uint64_t BitPosition,
                                                               const FIntroCodebook& Codebook, const FRunValueMap& Map)
{
    FIntroBitReader Reader(Bytes);
    Reader.SkipBits(BitPosition);
    const uint64_t End = Reader.EndPosition();
    FSlowStep Step;
    const auto Finish = [&](EStep Kind)
    {
        Step.Step = Kind;
        Step.Position = Reader.Position();
        return Step;
    };
    const uint32_t Symbol = Reader.ReadBlockSymbol(Codebook);
    // Reads past the data yield zero bits, so a position beyond End marks a code that ends outside
    // the bytes.
    if (Symbol >= 256 || Reader.Position() > End)
    {
        return Finish(EStep::BadSymbol);
    }
    if (Symbol == Map.EndOfBlockSymbol)
    {
        return Finish(EStep::EndOfBlock);
    }
    if (Symbol != Map.EscapeSymbol)
    {
        Step.Run = Map.Runs[Symbol];
        Step.Value = Map.Values[Symbol];
        return Finish(EStep::Coefficient);
    }
    const uint32_t RunSymbol = Reader.ReadBlockSymbol(Codebook);
    const uint32_t LowSymbol = Reader.ReadBlockSymbol(Codebook);
    const uint32_t HighSymbol = Reader.ReadBlockSymbol(Codebook);
    if (RunSymbol >= 256 || LowSymbol >= 256 || HighSymbol >= 256 || Reader.Position() > End)
    {
        return Finish(EStep::BadSymbol);
    }
    // The run is the symbol plus one. Low 5 and high 0 give code 5, value +3; code 4 gives -2.
    Step.Run = static_cast<int32_t>(RunSymbol) + 1;
    Step.Value = EscapedValue(LowSymbol, HighSymbol);
    return Finish(EStep::Coefficient);
}
