/*
 * Tests the AVI reader on RIFF files built in memory with the AviBuilder helpers. The good-file
 * tests check the timing, size and codec fields, the order of the picture views and the joined
 * sound bytes. They also check the layout rules the reader follows: pad bytes, two-digit stream
 * numbers, "rec " lists, the last "movi" list and a header list that comes late. A parameterized
 * suite builds broken files and expects ReadAvi to give no value and ReadAviChecked to give an
 * error that starts with the expected text.
 */
#include "Support/AviBuilder.h"
#include "Video/AviFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Fixture;

namespace
{
// The characters of the string as bytes, with no terminator, so chunk sizes equal the text length.
FBytes Text(std::string_view Value)
{
    return FBytes(Value.begin(), Value.end());
}

std::string AsText(std::span<const uint8_t> View)
{
    return std::string(View.begin(), View.end());
}

// A "hdrl" list with the main header, the video stream as stream 00 and an audio stream as stream
// 01. In the movi lists below, "00dc"/"00db" chunks are therefore pictures and "01wb" chunks are
// sound.
FBytes Header(uint32_t Microseconds = 66667)
{
    return AviList("hdrl",
                   {AviMainHeader(Microseconds, 320, 240), AviVideoStream("IV50", 320, 240), AviAudioStream(0x55)});
}

// Only stream 00 exists, so any "01wb" chunk belongs to no stream.
FBytes VideoOnlyHeader()
{
    return AviList("hdrl", {AviMainHeader(66667, 320, 240), AviVideoStream("IV50", 320, 240)});
}

std::vector<std::string> PictureTexts(const FAviFile& File)
{
    std::vector<std::string> Texts;
    for (const auto& Picture : File.Pictures)
    {
        Texts.push_back(AsText(Picture));
    }
    return Texts;
}
} // namespace

TEST(AviReader, ReadsTimingSizeCodecPicturesAndSound)
{
    // "00dc" and "00db" both count as pictures. The sound chunks are joined in file order, "ab" +
    // "cde" giving "abcde", and the "idx1" chunk after the movi list adds nothing.
    const FBytes File = AviRiff({Header(),
                                 AviList("movi", {AviChunk("00dc", Text("first")), AviChunk("01wb", Text("ab")),
                                                  AviChunk("00db", Text("second")), AviChunk("01wb", Text("cde"))}),
                                 AviChunk("idx1", Text("index"))});
    const auto Avi = ReadAvi(File);
    ASSERT_TRUE(Avi);
    EXPECT_EQ(Avi->MicrosecondsPerFrame, 66667u);
    EXPECT_EQ(Avi->Width, 320u);
    EXPECT_EQ(Avi->Height, 240u);
    EXPECT_EQ(Avi->VideoCompression, FourCc("IV50"));
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Avi->AudioFormatTag, 0x55);
    EXPECT_EQ(AsText(Avi->AudioBytes), "abcde");
    // Pictures are views into the caller's bytes, not copies.
    for (const auto& Picture : Avi->Pictures)
    {
        // Each view must lie within File's bytes, so File has to outlive the result.
        EXPECT_GE(Picture.data(), File.data());
        EXPECT_LE(Picture.data() + Picture.size(), File.data() + File.size());
    }
}

TEST(AviReader, FileWithoutAudioStreamHasNoSound)
{
    // With no audio stream, the "01wb" chunk is dropped, and the format tag and sound stay at
    // their empty values.
    const auto Avi = ReadAvi(
        AviRiff({VideoOnlyHeader(), AviList("movi", {AviChunk("00dc", Text("pic")), AviChunk("01wb", Text("xx"))})}));
    ASSERT_TRUE(Avi);
    EXPECT_EQ(Avi->AudioFormatTag, 0);
    EXPECT_TRUE(Avi->AudioBytes.empty());
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"pic"}));
}

TEST(AviReader, OddChunksAreFollowedByTheirPadByte)
{
    // The 3-byte JUNK chunk is followed by one pad byte; the reader must step 8 + 4 bytes to reach
    // the header list. The 5-byte "three" chunk is padded the same way.
    const auto Avi = ReadAvi(AviRiff({AviChunk("JUNK", Text("odd")), Header(),
                                      AviList("movi", {AviChunk("00dc", Text("one")), AviChunk("00dc", Text("three")),
                                                       AviChunk("01wb", Text("s"))})}));
    ASSERT_TRUE(Avi);
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(AsText(Avi->AudioBytes), "s");
}

TEST(AviReader, OddLastChunkWithoutPadByteEndsTheListNormally)
{
    // The last chunk of the body and of "movi" end exactly at the end, with
    // no room for a pad byte: stepping by the padded size must stop there.
    FBytes Movi = AviChunk("00dc", Text("ab"));
    // The odd 3-byte chunk is built without its pad byte; it is 8 + 3 = 11 bytes, and stepping by
    // the padded 12 would go one byte past the list.
    const FBytes Odd = AviChunk("00dc", Text("xyz"), false);
    Movi.insert(Movi.end(), Odd.begin(), Odd.end());
    FBytes MoviList = Text("movi");
    MoviList.insert(MoviList.end(), Movi.begin(), Movi.end());
    // The LIST chunk is also unpadded, so the list and the RIFF body both end at the last byte of
    // "xyz".
    const auto Avi = ReadAvi(AviRiff({Header(), AviChunk("LIST", MoviList, false)}));
    ASSERT_TRUE(Avi);
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"ab", "xyz"}));
}

TEST(AviReader, LastChunkEndingExactlyAtTheBodyEndIsAccepted)
{
    FBytes File = AviRiff({Header(), AviList("movi", {AviChunk("00dc", Text("pict"))})});
    EXPECT_TRUE(ReadAvi(File));
    // The RIFF size, not the buffer length, bounds the file, so the extra byte is never read.
    File.push_back(0); // bytes beyond the RIFF size are not part of the file
    EXPECT_TRUE(ReadAvi(File));
}

TEST(AviReader, EmptyPictureChunkIsAnEmptyView)
{
    const auto Avi =
        ReadAvi(AviRiff({Header(), AviList("movi", {AviChunk("00dc", Text("a")), AviChunk("00dc", FBytes{}),
                                                    AviChunk("00dc", Text("b"))})}));
    ASSERT_TRUE(Avi);
    // The empty chunk keeps its place between "a" and "b" as a view of length zero.
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"a", "", "b"}));
}

TEST(AviReader, OnlyTheFirstVideoStreamGivesPictures)
{
    // Stream 00 is IV50 and stream 01 is MJPG; the codec and the pictures come only from stream
    // 00, so "01dc" is dropped.
    const FBytes Headers =
        AviList("hdrl", {AviMainHeader(40000, 64, 48), AviVideoStream("IV50", 64, 48), AviVideoStream("MJPG", 64, 48)});
    const auto Avi =
        ReadAvi(AviRiff({Headers, AviList("movi", {AviChunk("00dc", Text("mine")), AviChunk("01dc", Text("other")),
                                                   AviChunk("00db", Text("also"))})}));
    ASSERT_TRUE(Avi);
    EXPECT_EQ(Avi->VideoCompression, FourCc("IV50"));
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"mine", "also"}));
}

TEST(AviReader, PicturesInsideRecListsKeepFileOrder)
{
    // "rec " lists are entered and their pictures and sound kept in order. Other list types, "odd
    // " inside "rec " and "othr" in movi, are skipped whole, pictures included.
    const auto Avi = ReadAvi(
        AviRiff({Header(), AviList("movi", {AviChunk("00dc", Text("1")),
                                            AviList("rec ", {AviChunk("00dc", Text("2")), AviChunk("01wb", Text("A")),
                                                             AviList("odd ", {AviChunk("00dc", Text("skipped"))}),
                                                             AviChunk("00dc", Text("3"))}),
                                            AviList("othr", {AviChunk("00dc", Text("skipped too"))}),
                                            AviChunk("00dc", Text("4")), AviChunk("01wb", Text("B"))})}));
    ASSERT_TRUE(Avi);
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(AsText(Avi->AudioBytes), "AB");
}

TEST(AviReader, StreamNumbersAreTwoDecimalDigits)
{
    // Twelve "txts" streams take numbers 00 to 11, so the video stream is number 12. "12dc" and
    // "12db" are its pictures; "00dc" is a text stream and "21dc" is a stream that does not exist.
    std::vector<FBytes> Headers = {AviMainHeader(40000, 64, 48)};
    for (int Stream = 0; Stream < 12; ++Stream)
    {
        Headers.push_back(AviList("strl", {AviChunk("strh", Text("txts....")), AviChunk("strf", FBytes(40, 0))}));
    }
    Headers.push_back(AviVideoStream("IV50", 64, 48));
    const auto Avi = ReadAvi(AviRiff(
        {AviList("hdrl", Headers), AviList("movi", {AviChunk("12dc", Text("twelve")), AviChunk("00dc", Text("no")),
                                                    AviChunk("21dc", Text("no")), AviChunk("12db", Text("too"))})}));
    ASSERT_TRUE(Avi);
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"twelve", "too"}));
}

TEST(AviReader, TheLastMoviListIsRead)
{
    // When there are two movi lists, only the second one's pictures are kept; "old" is gone.
    const auto Avi = ReadAvi(AviRiff({Header(), AviList("movi", {AviChunk("00dc", Text("old"))}),
                                      AviList("movi", {AviChunk("00dc", Text("new"))})}));
    ASSERT_TRUE(Avi);
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"new"}));
}

TEST(AviReader, HeaderListAfterMoviStillNamesTheStreams)
{
    // The stream numbers from a header list that follows the movi list still decide which chunks
    // are pictures.
    const auto Avi = ReadAvi(AviRiff({AviList("movi", {AviChunk("00dc", Text("late"))}), Header()}));
    ASSERT_TRUE(Avi);
    EXPECT_EQ(PictureTexts(*Avi), (std::vector<std::string>{"late"}));
}

// One broken file: the suite name suffix, how to build the file, and the text the error must start
// with.
struct FRefusalCase
{
    const char* Name;
    std::function<FBytes()> Build;
    const char* Message; // the whole reason, or its start
};

class AviRefusal : public testing::TestWithParam<FRefusalCase>
{
};

TEST_P(AviRefusal, IsRefusedWithAReason)
{
    const FBytes File = GetParam().Build();
    // The plain reader refuses too, giving no value.
    EXPECT_FALSE(ReadAvi(File));
    const auto Checked = ReadAviChecked(File);
    ASSERT_FALSE(Checked);
    // Offsets and sizes that depend on the builder's layout are left out.
    EXPECT_TRUE(Checked.error().starts_with(GetParam().Message)) << Checked.error();
}

// A minimal valid movi list, reused by cases whose fault lies elsewhere.
const FBytes GoodMovi = AviList("movi", {AviChunk("00dc", Text("pic"))});

INSTANTIATE_TEST_SUITE_P(
    Cases, AviRefusal,
    testing::Values(
        FRefusalCase{"TooShort", [] { return FBytes(11, 0); }, "AVI: 11 bytes are too few for a RIFF header"},
        FRefusalCase{"NotRiff",
                     []
                     {
                         FBytes File = AviRiff({Header(), GoodMovi});
                         // Byte 0 begins the "RIFF" tag, so the tag no longer matches.
                         File[0] = 'X';
                         return File;
                     },
                     "AVI: not a RIFF 'AVI ' file"},
        FRefusalCase{"NotAvi",
                     []
                     {
                         FBytes File = AviRiff({Header(), GoodMovi});
                         // Bytes 8 to 11 hold the form type; byte 11 is its last character, the
                         // space of "AVI ".
                         File[11] = 'X';
                         return File;
                     },
                     "AVI: not a RIFF 'AVI ' file"},
        FRefusalCase{"RiffSizeBelowFour", [] { return AviRiff({}, 3); },
                     "AVI: RIFF size 3 does not fit the 12 bytes of the file"},
        FRefusalCase{"RiffSizeBeyondTheBytes",
                     []
                     {
                         FBytes File = AviRiff({Header(), GoodMovi});
                         // Dropping the last byte leaves the declared size one byte longer than
                         // the data; the rest of the message depends on the layout, so only the
                         // start is checked.
                         File.pop_back();
                         return File;
                     },
                     "AVI: RIFF size "},
        FRefusalCase{"ZeroMicrosecondsPerFrame",
                     [] {
                         return AviRiff({Header(0), GoodMovi});
                     },
                     "AVI: the main header gives 0 microseconds per frame"},
        FRefusalCase{
            "MainHeaderOf55Bytes",
            [] {
                // The main header chunk is built 55 bytes long, and the reader rejects that
                // length.
                return AviRiff({AviList("hdrl", {AviMainHeader(1, 2, 3, 55), AviVideoStream("IV50", 2, 3)}), GoodMovi});
            },
            "AVI: main header of 55 bytes is too short"},
        FRefusalCase{"NoMovi", [] { return AviRiff({Header()}); }, "AVI: no 'movi' list"},
        FRefusalCase{"NoVideoStream",
                     [] {
                         // The header list has a main header and an audio stream but no video
                         // stream.
                         return AviRiff({AviList("hdrl", {AviMainHeader(1, 2, 3), AviAudioStream(1)}), GoodMovi});
                     },
                     "AVI: no video stream"},
        FRefusalCase{"FormatBeforeStreamHeader",
                     []
                     {
                         // A format chunk that comes before its stream header is not tied to a
                         // stream, so no video stream is found.
                         return AviRiff({AviList("hdrl", {AviMainHeader(1, 2, 3),
                                                          AviList("strl", {AviChunk("strf", FBytes(40, 0)),
                                                                           AviChunk("strh", Text("vids...."))})}),
                                         GoodMovi});
                     },
                     "AVI: no video stream"},
        FRefusalCase{"ShortStreamHeader",
                     []
                     {
                         // The 4-byte stream header holds only its type, too short for the reader.
                         return AviRiff({AviList("hdrl", {AviMainHeader(1, 2, 3),
                                                          AviList("strl", {AviChunk("strh", Text("vids"))})}),
                                         GoodMovi});
                     },
                     "AVI: stream header of 4 bytes is too short"},
        FRefusalCase{"ShortVideoFormat",
                     []
                     {
                         // A 19-byte video format is rejected for its length.
                         return AviRiff({AviList("hdrl", {AviMainHeader(1, 2, 3),
                                                          AviList("strl", {AviChunk("strh", Text("vids....")),
                                                                           AviChunk("strf", FBytes(19, 0))})}),
                                         GoodMovi});
                     },
                     "AVI: video stream format of 19 bytes is too short"},
        FRefusalCase{"ShortAudioFormat",
                     []
                     {
                         // The video stream is valid; only the 1-byte audio format is rejected.
                         return AviRiff({AviList("hdrl", {AviMainHeader(1, 2, 3), AviVideoStream("IV50", 2, 3),
                                                          AviList("strl", {AviChunk("strh", Text("auds....")),
                                                                           AviChunk("strf", FBytes(1, 0))})}),
                                         GoodMovi});
                     },
                     "AVI: audio stream format of 1 bytes is too short"},
        FRefusalCase{"ChunkRunsPastItsList",
                     []
                     {
                         FBytes Chunk = AviChunk("00dc", Text("abcd"));
                         // Byte 4 is the low byte of the little-endian chunk size that follows the
                         // 4-byte id; it is set to 9 while only 4 data bytes follow. The offset 0
                         // in the message is counted from the start of the list's contents.
                         Chunk[4] = 9;
                         return AviRiff({Header(), AviList("movi", {Chunk})});
                     },
                     "AVI: chunk '00dc' of 9 bytes at offset 0 runs past its list (4 bytes left)"},
        FRefusalCase{"ListWithoutType",
                     [] {
                         // A LIST chunk of 2 bytes at the RIFF level cannot hold a 4-byte list
                         // type.
                         return AviRiff({Header(), GoodMovi, AviChunk("LIST", Text("ab"))});
                     },
                     "AVI: list of 2 bytes at offset "},
        FRefusalCase{
            "ListWithoutTypeInsideRec",
            [] {
                // The same fault one level down: the offset is counted from the start of the "rec
                // " list's contents.
                return AviRiff({Header(), AviList("movi", {AviList("rec ", {AviChunk("LIST", Text("a"), true)})})});
            },
            "AVI: list of 1 bytes at offset 0 has no type"}),
    [](const testing::TestParamInfo<FRefusalCase>& Info) { return std::string(Info.param.Name); });
