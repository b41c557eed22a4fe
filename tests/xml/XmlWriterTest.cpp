/*
 * Checks the XML writer by the exact bytes it produces, and its failures by the exception's type,
 * message and function name. Most tests write into StringFile, a file in memory that can be told
 * to fail from a chosen write on; the others use real files or a device that is full. Start tags
 * wait until an element closes, so several tests look at the text between calls and not only at
 * the end. After a failed closeTag they also check that the same element is still current. The
 * file is declared before its writer throughout, so it outlives it.
 */
#include <orvan/xml/XmlWriter.h>

#include <orvan/IO/File.h>
#include <orvan/IO/RegularFile.h>
#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

using Orvan::ExceptionCore;
using Orvan::ExceptionFile;
using Orvan::ExceptionXml;
using Orvan::Core::File;
using Orvan::Core::FileStreamMode;
using Orvan::Core::RegularFile;
using Orvan::Core::XmlWriter;

// Fits only writers built with "utf-8" and "1.0"; a test that passes other values spells out its
// own declaration.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

/// A file in memory: every formatted write is appended to `text`. From the
/// formatted write numbered `failAt` (counting from 0) on, it fails the way
/// `failure` says.
class StringFile : public File {
 public:
  // ReturnError answers with an error value that the writer must turn into an exception. Throw
  // raises one inside the file, which the writer must let through.
  enum class Failure { None, ReturnError, Throw };

  // The name turns up in the error messages that the failure tests expect.
  StringFile() : File("memory.xml") {}
  // Answering false keeps the writer on one formatted write per piece. The failure tests count
  // those pieces, so a true here would upset their numbering.
  bool isRegularFile() const override { return false; }
  bool isOpen() const override { return true; }

  // Raw writes are not counted and do not fail; only the formatted ones below do.
  std::uint32_t write(const void* data, std::uint32_t size) override {
    text.append(static_cast<const char*>(data), size);
    return size;
  }

  std::uint32_t writeFormattedList(const char* format, va_list arguments) override {
    // Writes are counted only once a failure is set. The comparison uses the number before the
    // increment: with failAt 2, writes 0 and 1 pass, and 2 and all later ones fail.
    if (failure != Failure::None && calls++ >= failAt) {
      if (failure == Failure::Throw)
        ORVAN_THROW(ExceptionFile, "disk on fire", "StringFile::writeFormattedList");
      return static_cast<std::uint32_t>(-1);
    }
    // The base class formats the text and hands the bytes to write() above, which is how they
    // reach `text`.
    return File::writeFormattedList(format, arguments);
  }

  // Counting restarts here, so what was written earlier, such as the declaration, does not shift
  // the numbers.
  void failFrom(int call, Failure how) {
    failure = how;
    failAt = call;
    calls = 0;
  }

  std::string text;

 private:
  Failure failure = Failure::None;
  int failAt = 0;
  int calls = 0;
};

TEST(XmlWriter, WritesTheDeclarationAtConstructionVersionFirst) {
  StringFile file;
  XmlWriter xml(file, "ISO-8859-1", "1.1");
  // The encoding is the first argument after the file, but the version comes first in the output.
  EXPECT_EQ(file.text, "<?xml version=\"1.1\" encoding=\"ISO-8859-1\" ?>\n");
  // Depth counts from 0 for a top-level element, so -1 means that none is open.
  EXPECT_EQ(xml.getDepth(), -1);
  EXPECT_EQ(xml.getCurrent(), nullptr);
}

TEST(XmlWriter, WritesDocuments) {
  struct Case {
    const char* name;
    std::function<void(XmlWriter&)> build;
    std::string expected;
  };
  const Case cases[] = {
      {"the five-line example",
       [](XmlWriter& x) {
         // closeTag makes the parent current again and the chain goes on from there: after b
         // closes, c opens inside a. The last two calls close c and then a.
         x.openTag("a").addAttribute("x", 1).openTag("b").setContent("t<").closeTag();
         x.openTag("c").closeTag().closeTag();
       },
       "<a x=\"1\">\n  <b>t&lt;</b>\n  <c/>\n</a>\n"},
      {"an empty element", [](XmlWriter& x) { x.openTag("a").closeTag(); }, "<a/>\n"},
      {"content alone stays on one line",
       [](XmlWriter& x) { x.openTag("a").setContent("some text").closeTag(); },
       "<a>some text</a>\n"},
      {"content comes before the children, each level indented",
       [](XmlWriter& x) {
         // Three levels show the indentation growing by two blanks each. Content follows its start
         // tag directly, and the line breaks only before the first child.
         x.openTag("a").setContent("top").openTag("b").setContent("mid");
         x.openTag("c").addAttribute("k", "v").closeTag().openTag("d").setContent("leaf");
         x.closeTag().closeTag().closeTag();
       },
       "<a>top\n  <b>mid\n    <c k=\"v\"/>\n    <d>leaf</d>\n  </b>\n</a>\n"},
      {"values are escaped, the apostrophe is not",
       [](XmlWriter& x) {
         x.openTag("a").addAttribute("v", "&<>\"'").setContent("1 < 2 & \"3\" > 'x'").closeTag();
       },
       "<a v=\"&amp;&lt;&gt;&quot;'\">1 &lt; 2 &amp; &quot;3&quot; &gt; 'x'</a>\n"},
      {"names are never escaped",
       [](XmlWriter& x) { x.openTag("x&y").addAttribute("k<\"", "v").closeTag(); },
       "<x&y k<\"=\"v\"/>\n"},
      {"attributes in the order added, repeats included",
       [](XmlWriter& x) {
         // INT32_MIN is the one value whose negation does not fit in 32 bits, so a conversion that
         // negates first and then prints the digits would get it wrong.
         x.openTag("a").addAttribute("z", "1").addAttribute("b", "2").addAttribute("z", "3");
         x.addAttribute("n", -5).addAttribute("min", INT32_MIN).closeTag();
       },
       "<a z=\"1\" b=\"2\" z=\"3\" n=\"-5\" min=\"-2147483648\"/>\n"},
      {"attributes and content set after a child was closed are not written",
       [](XmlWriter& x) {
         // Closing b has already put out a's start tag and content. The late calls still succeed,
         // but they change an element whose opening is written.
         x.openTag("a").setContent("early").openTag("b").closeTag();
         x.setContent("late").addAttribute("late", "1").closeTag();
       },
       "<a>early\n  <b/>\n</a>\n"},
      {"several top-level elements",
       [](XmlWriter& x) {
         // Once the depth is back at -1, openTag starts another top-level element; the writer does
         // not insist on a single root.
         x.openTag("a").closeTag().openTag("b").setContent("t").closeTag();
         x.openTag("c").openTag("d").closeTag().closeTag();
       },
       "<a/>\n<b>t</b>\n<c>\n  <d/>\n</c>\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StringFile file;
    XmlWriter xml(file, "utf-8", "1.0");
    test.build(xml);
    // The writer is still alive here, so the bytes must be out by the last closeTag and cannot
    // depend on its destructor.
    EXPECT_EQ(file.text, declaration + test.expected);
    EXPECT_EQ(xml.getDepth(), -1);
    EXPECT_EQ(xml.getCurrent(), nullptr);
  }
}

TEST(XmlWriter, WritesStartTagsOnlyWhenTheElementOrADescendantCloses) {
  StringFile file;
  XmlWriter xml(file, "utf-8", "1.0");
  // Nothing is written yet, because each of the three could still be given attributes or content.
  xml.openTag("a").openTag("b").openTag("c");
  EXPECT_EQ(file.text, declaration);
  EXPECT_EQ(xml.getDepth(), 2);

  xml.closeTag();
  // Closing c first writes the start tags of the ancestors that were waiting, outermost first. c
  // itself has neither content nor children and takes the short form.
  EXPECT_EQ(file.text, declaration + "<a>\n  <b>\n    <c/>\n");
  EXPECT_EQ(xml.getDepth(), 1);
  ASSERT_NE(xml.getCurrent(), nullptr);
  EXPECT_EQ(xml.getCurrent()->name, "b");

  // a is written already: attributes given to it now are lost, while the
  // new sibling's attribute still counts.
  xml.closeTag().addAttribute("lost", 1).openTag("d").addAttribute("kept", 2).closeTag();
  // b now has its end tag, while a has none because it is still open.
  EXPECT_EQ(file.text, declaration + "<a>\n  <b>\n    <c/>\n  </b>\n  <d kept=\"2\"/>\n");
}

TEST(XmlWriter, KeepsOnlyTheOpenChainInMemory) {
  StringFile file;
  XmlWriter xml(file, "utf-8", "1.0");
  xml.openTag("root");
  // Memory should follow the nesting depth and not the length of the document, so the count is
  // checked after each item and not just once at the end.
  for (int i = 0; i < 1000; ++i) {
    xml.openTag("item").addAttribute("n", i).closeTag();
    // The closed child has been detached (and destroyed): nothing piles up.
    ASSERT_EQ(xml.getCurrent()->getChildCount(), 0);
  }
  EXPECT_EQ(xml.getCurrent()->name, "root");
  EXPECT_EQ(xml.getDepth(), 0);
}

TEST(XmlWriter, OperationsWithoutAnOpenElementFailWithNoCurrentNode) {
  struct Case {
    const char* function;
    std::function<void(XmlWriter&)> call;
  };
  // addAttribute is listed twice because its text and integer overloads must both fail, and under
  // the same function name.
  const Case cases[] = {
      {"Orvan::Core::XmlWriter::closeTag", [](XmlWriter& x) { x.closeTag(); }},
      {"Orvan::Core::XmlWriter::addAttribute", [](XmlWriter& x) { x.addAttribute("a", "b"); }},
      {"Orvan::Core::XmlWriter::addAttribute", [](XmlWriter& x) { x.addAttribute("a", 1); }},
      {"Orvan::Core::XmlWriter::setContent", [](XmlWriter& x) { x.setContent("c"); }},
  };
  for (const Case& test : cases) {
    // Before any element, and after the only one was closed.
    for (bool afterOneElement : {false, true}) {
      SCOPED_TRACE(std::string(test.function) + (afterOneElement ? " after one" : " at start"));
      StringFile file;
      XmlWriter xml(file, "utf-8", "1.0");
      if (afterOneElement) xml.openTag("a").closeTag();
      // Taken after the optional first element, so the comparison below covers the failing call
      // alone.
      const std::string before = file.text;
      try {
        test.call(xml);
        // This records a failure without leaving the test, so the checks after the catch still
        // run.
        ADD_FAILURE() << "did not fail";
      } catch (const ExceptionXml& e) {
        EXPECT_EQ(e.getType(), "ExceptionXml");
        EXPECT_EQ(e.getMessage(), "no current node");
        EXPECT_EQ(e.getFunction(), test.function);
      }
      // A rejected call must leave both the output and the depth as they were.
      EXPECT_EQ(file.text, before);
      EXPECT_EQ(xml.getDepth(), -1);
    }
  }
}

TEST(XmlWriter, ElementRemoveChildRejectsAStrangerAndChangesNothing) {
  XmlWriter::Element a("a");
  // Passing the parent makes b a child of a. Locals are destroyed in reverse order, so the child
  // goes before its parent.
  XmlWriter::Element b("b", &a);
  XmlWriter::Element loose("loose");
  for (XmlWriter::Element* parent : {&a, &b}) {
    // a is given an element outside the tree, and b is given its own parent: being related is not
    // enough, only a direct child may be removed.
    XmlWriter::Element* stranger = parent == &a ? &loose : &a;
    try {
      parent->removeChild(stranger);
      ADD_FAILURE() << "removing " << stranger->name << " from " << parent->name << " did not fail";
    } catch (const ExceptionCore& e) {
      EXPECT_EQ(e.getType(), "ExceptionCore");
      EXPECT_EQ(e.getMessage(), "invalid parent for removeChild");
      // The name is compared as fixed text, including the word "class", so it must read the same
      // on every platform.
      EXPECT_EQ(
          e.getFunction(),
          "Orvan::Core::TreeElementParent<class Orvan::Core::XmlWriter::Element>::removeChild");
    }
  }
  // Both links between a and b must survive the two failed removals.
  EXPECT_EQ(a.getChildCount(), 1);
  EXPECT_EQ(a.getFirstChild(), &b);
  EXPECT_EQ(b.getParent(), &a);
  EXPECT_EQ(loose.getParent(), nullptr);
}

TEST(XmlWriter, AFailedWriteIsAnExceptionFileAndLeavesTheElementOpen) {
  // Closing <a k="v">t</a> under <r> takes six formatted writes: r's start
  // tag (two), then "<a", the attribute, ">t" and the end tag. Each of them
  // fails once, answering -1 or throwing.
  for (StringFile::Failure how : {StringFile::Failure::ReturnError, StringFile::Failure::Throw}) {
    // The number picks the piece that fails. With 3, both parts of r's start tag and "<a" pass and
    // the attribute fails, so the output may stop in the middle of a tag.
    for (int failing = 0; failing < 6; ++failing) {
      SCOPED_TRACE(std::to_string(failing) + (how == StringFile::Failure::Throw ? " throw" : ""));
      StringFile file;
      XmlWriter xml(file, "utf-8", "1.0");
      xml.openTag("r").openTag("a").addAttribute("k", "v").setContent("t");
      // Kept as a pointer so that the check after the failure asks for the very same element, not
      // just one with an equal name.
      const XmlWriter::Element* open = xml.getCurrent();

      // Set only now, so that write 0 is the first one of closeTag and not the declaration.
      file.failFrom(failing, how);
      try {
        xml.closeTag();
        ADD_FAILURE() << "closeTag did not fail";
      } catch (const ExceptionFile& e) {
        // An exception from the file keeps its own message, while an answer of -1 becomes the
        // writer's message with the file's name in it.
        const std::string expected = how == StringFile::Failure::Throw
                                         ? "disk on fire"
                                         : "Error while writing file 'memory.xml'";
        EXPECT_EQ(e.getMessage(), expected);
        // A thrown exception names the function in StringFile that raised it, so the writer's name
        // is expected only for the -1 answer.
        if (how == StringFile::Failure::ReturnError) {
          EXPECT_EQ(e.getFunction(), "Orvan::Core::XmlWriter::closeTag");
        }
      }
      EXPECT_EQ(xml.getCurrent(), open);
      EXPECT_EQ(xml.getDepth(), 1);
    }
  }
}

TEST(XmlWriter, AFailedDeclarationIsAnExceptionFile) {
  StringFile file;
  // Set before the writer exists: the declaration is formatted write 0, and the constructor makes
  // it.
  file.failFrom(0, StringFile::Failure::ReturnError);
  try {
    XmlWriter xml(file, "utf-8", "1.0");
    ADD_FAILURE() << "the constructor did not fail";
  } catch (const ExceptionFile& e) {
    EXPECT_EQ(e.getMessage(), "Error while writing file 'memory.xml'");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::XmlWriter::XmlWriter");
  }
}

TEST(XmlWriter, DestroyingTheWriterWritesNothingOfTheOpenElements) {
  // The address sanitizer's leak check sees any open element left behind.
  StringFile file;
  std::string before;
  {
    // The inner block ends the writer's life while the file remains, so the text can be compared
    // before and after.
    XmlWriter xml(file, "utf-8", "1.0");
    xml.openTag("a").openTag("b").closeTag();  // a's start tag is out
    // c, d and e are all waiting here, so their tags, the attribute and the content are lost with
    // the writer.
    xml.openTag("c").addAttribute("k", "v").setContent("x").openTag("d").openTag("e");
    before = file.text;
  }
  // There is no end tag for a either: destruction does not complete the document.
  EXPECT_EQ(before, declaration + "<a>\n  <b/>\n");
  EXPECT_EQ(file.text, before);
}

// Adds nothing to the base class, whose path() the tests use; it only gives them a suite name of
// their own.
class XmlWriterFileTest : public Orvan::Testing::TemporaryFolderTest {};

TEST_F(XmlWriterFileTest, WritesThroughARegularFile) {
  RegularFile file(path("out.xml"));
  file.openFile(FileStreamMode::Write);
  {
    XmlWriter xml(file, "utf-8", "1.0");
    xml.openTag("a").addAttribute("x", 1).openTag("b").setContent("t<").closeTag();
    xml.openTag("c").closeTag().closeTag();
  }
  // The writer is gone by now and has not closed the file, which stays the caller's task.
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(Orvan::Testing::readTextFile(path("out.xml")),
            declaration + "<a x=\"1\">\n  <b>t&lt;</b>\n  <c/>\n</a>\n");
}

// A RegularFile takes the tags of one closeTag in a single write; any other
// file takes one formatted write per piece. Both must give the same bytes, each
// byte in the file by the end of the call that wrote it.
TEST_F(XmlWriterFileTest, ARegularFileGetsTheBytesOfAFormattedWritePerPieceAtTheSameCalls) {
  using Step = std::function<void(XmlWriter&)>;
  // This is 600004 characters, or 600019 once the four in the middle are escaped to 4, 5, 4 and 6
  // characters. They sit between two long runs, far from either end.
  const std::string longText = std::string(300000, 'x') + "<&>\"" + std::string(300000, 'y');
  struct Case {
    const char* name;
    // The two outputs are compared after each step, so a step that only opens elements also checks
    // that neither file has received anything early.
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"nested elements with attributes, content and escapes",
       {[](XmlWriter& x) { x.openTag("a").addAttribute("x", -1).setContent("top & \"more\""); },
        [](XmlWriter& x) { x.openTag("b").addAttribute("q", "<'>").openTag("c").closeTag(); },
        [](XmlWriter& x) { x.openTag("d").setContent("t<").closeTag().closeTag(); },
        [](XmlWriter& x) { x.setContent("late").closeTag().openTag("e").closeTag(); }}},
      {"a NUL ends names and values as it ends a printed text", {[](XmlWriter& x) {
         // The explicit lengths keep the NUL inside the strings; built from the plain literal,
         // they would already end at it. The name is expected to come out as "n" and the attribute
         // as "k".
         x.openTag(std::string("n\0m", 3)).addAttribute(std::string("k\0j", 3), "v");
         x.addAttribute("w", std::string("<\0<", 3)).setContent(std::string("\0x", 2));
         x.closeTag();
       }}},
      {"texts longer than the buffer of one write",
       {[&](XmlWriter& x) { x.openTag("a").addAttribute("v", longText).openTag("b"); },
        [&](XmlWriter& x) { x.setContent(longText).closeTag(); },
        [&](XmlWriter& x) { x.openTag("c").setContent("short").closeTag().closeTag(); }}},
      {"many start tags waiting for the first closeTag",
       {[](XmlWriter& x) {
          // The first closeTag has 800 start tags to write at once, 799 of them for ancestors. The
          // depth goes from 799 to 798.
          for (int i = 0; i < 800; ++i) x.openTag("level").addAttribute("i", i);
          x.closeTag();
        },
        [](XmlWriter& x) {
          // The remaining 799 end tags bring the depth to -1.
          for (int i = 0; i < 799; ++i) x.closeTag();
        }}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StringFile reference;
    RegularFile file(path("out.xml"));
    file.openFile(FileStreamMode::Write);
    // The same steps drive both writers: this one fills the reference piece by piece, the next one
    // takes the path for regular files.
    XmlWriter expected(reference, "utf-8", "1.0");
    XmlWriter xml(file, "utf-8", "1.0");
    for (std::size_t step = 0; step < test.steps.size(); ++step) {
      test.steps[step](expected);
      test.steps[step](xml);
      // The stream may still hold bytes in its buffer, and the file is read back separately by its
      // path, so they have to be pushed out first.
      ASSERT_EQ(file.flush(), 0);
      // Stops at the first difference, since every later step would differ as well.
      ASSERT_EQ(Orvan::Testing::readTextFile(path("out.xml")), reference.text) << "step " << step;
      EXPECT_EQ(xml.getDepth(), expected.getDepth());
    }
  }
}

TEST_F(XmlWriterFileTest, ARegularFileNotOpenForWritingAnswersAsItsFormattedWrite) {
  RegularFile file(path("out.xml"));
  file.openFile(FileStreamMode::Write);
  XmlWriter xml(file, "utf-8", "1.0");
  xml.openTag("a").openTag("b");
  const XmlWriter::Element* open = xml.getCurrent();

  // Closed: the formatted write finds no stream.
  file.close();
  try {
    xml.closeTag();
    ADD_FAILURE() << "closeTag on a closed file did not fail";
  } catch (const ExceptionFile& e) {
    // The message and function are those of the file's own formatted write, so the writer must
    // fail as that call does, whichever way it writes.
    EXPECT_EQ(e.getMessage(), "File is not oppened");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::RegularFile::writeFormatted");
  }
  EXPECT_EQ(xml.getCurrent(), open);
  EXPECT_EQ(xml.getDepth(), 1);

  // Open for reading: the writer fails exactly when the C runtime's formatted
  // print into such a stream reports an error.
  file.openFile(FileStreamMode::Read);
  // Runtimes may differ here, so the test asks this very stream first and expects the writer to
  // agree with the answer.
  const bool printFails = file.writeFormatted("%s", "x") == static_cast<std::uint32_t>(-1);
  try {
    // The failed attempt left b open, so the same element can be closed again.
    xml.closeTag();
    EXPECT_FALSE(printFails) << "closeTag did not fail";
    // Reached only if closeTag returned: b is closed and a, at depth 0, is current.
    EXPECT_EQ(xml.getDepth(), 0);
  } catch (const ExceptionFile& e) {
    EXPECT_TRUE(printFails) << e.getMessage();
    EXPECT_EQ(e.getMessage(), "Error while writing file '" + path("out.xml") + "'");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::XmlWriter::closeTag");
    EXPECT_EQ(xml.getCurrent(), open);
  }
}

TEST(XmlWriter, AFullDiskIsAnExceptionFile_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "/dev/full is a Linux device";
  RegularFile file("/dev/full");
  file.openFile(FileStreamMode::Write);
  XmlWriter xml(file, "utf-8", "1.0");
  xml.openTag("root");
  // The stream buffers a few KiB before it reaches the device; far more than
  // that is written here, so the failing write comes within the loop.
  const std::string text(1024, 'x');
  // The contents alone come to 1024 times 1024 bytes, which is 1 MiB.
  EXPECT_THROW(
      {
        for (int i = 0; i < 1024; ++i) xml.openTag("item").setContent(text).closeTag();
      },
      ExceptionFile);
  // Bytes still in the buffer are written when the stream closes, and the device refuses those
  // too.
  EXPECT_THROW(file.close(), ExceptionFile) << "closing reports the lost bytes too";
}

TEST(XmlWriter, AFullDiskLeavesTheElementBeingClosedOpen_Posix) {
  if (Orvan::Testing::onWindows()) GTEST_SKIP() << "/dev/full is a Linux device";
  RegularFile file("/dev/full");
  file.openFile(FileStreamMode::Write);
  XmlWriter xml(file, "utf-8", "1.0");
  xml.openTag("root");
  const std::string text(1024, 'x');
  // Declared outside the try block because it is checked after the exception.
  int closed = 0;
  try {
    // The count goes up only after closeTag has returned, so at the exception it is the number of
    // completed items and also the "n" of the one that failed.
    for (; closed < 1024; ++closed)
      xml.openTag("item").addAttribute("n", closed).setContent(text).closeTag();
    ADD_FAILURE() << "no write failed";
  } catch (const ExceptionFile& e) {
    EXPECT_EQ(e.getMessage(), "Error while writing file '/dev/full'");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::XmlWriter::closeTag");
  }
  // At least one item must have gone through, or the check on root's start tag at the end would
  // have no ground.
  EXPECT_GT(closed, 0);
  ASSERT_NE(xml.getCurrent(), nullptr);
  EXPECT_EQ(xml.getCurrent()->name, "item");
  // The failed close must not have used up the element: its content is intact and its end is not
  // marked as written.
  EXPECT_EQ(xml.getCurrent()->content, text);
  EXPECT_FALSE(xml.getCurrent()->endWritten);
  // root is at depth 0, so the open item is at 1.
  EXPECT_EQ(xml.getDepth(), 1);
  // root's start tag went out with the first item, which closed normally.
  EXPECT_TRUE(xml.getCurrent()->getParent()->startTagWritten);
  EXPECT_THROW(file.close(), ExceptionFile) << "closing reports the lost bytes too";
}

}  // namespace
