#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/cell_value.h"
#include "platform/runtime/file_saving.h"

namespace platform::sheet {

class Workbook;
class Worksheet;
struct WorkbookFile;
class WorkbookLock;
struct FileSnapshot;
class RecoveryCopy;
struct WorkbookState;

inline constexpr long kMaxRows = 1048576;
inline constexpr long kMaxColumns = 16384;  // column XFD

// A rectangle of cells, 1-based and inclusive.
struct Area {
  long top, left, bottom, right;
  long rows() const { return bottom - top + 1; }
  long columns() const { return right - left + 1; }
  bool operator==(const Area&) const = default;
};

// A rectangle of cells on one worksheet.
class Range {
 public:
  Range(Worksheet& sheet, const Area& area) : sheet_(&sheet), area_(area) {}

  // The top-left cell's value.
  CellValue value() const;
  // Writes the value into every cell of the range, as the spreadsheet's `Value` does: a
  // text typed as a number (typedNumber) becomes that number, unless the cell is formatted
  // as Text; anything else is stored exactly as given.
  void setValue(const CellValue& value);
  // Empties every cell of the range, contents and formats.
  void clear();
  // Puts the range's values on the application's clipboard; while a filter hides
  // rows, only the visible rows, packed together.
  void copy() const;
  // Writes the clipboard's values from the range's top-left cell on, values only:
  // an empty source cell empties its destination.
  void pasteSpecialValues(bool transpose = false);
  // Switches the worksheet's filter on (over this range) or off, showing every row.
  void autoFilter();
  // Filters this range on its `field`-th column; the criterion "<>" hides the rows
  // below the header row whose cell in that column is blank.
  void autoFilter(int field, std::string_view criteria1);

  const Area& area() const { return area_; }
  Worksheet& worksheet() const { return *sheet_; }

 private:
  Worksheet* sheet_;
  Area area_;
};

class CellStore;

// One worksheet: a sparse store of the cells that hold something.
class Worksheet {
 public:
  explicit Worksheet(Workbook& book);
  ~Worksheet();
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;

  // An A1 text in any letter case, "$" allowed: "B7", "I28:Adg40", "R:r", "$AH$1:$AH$3000".
  Range range(std::string_view a1);
  Range cells(long row, long column);

  CellValue cell(long row, long column) const;
  void setCell(long row, long column, const CellValue& value);

  Workbook& workbook() const { return *book_; }

  // Rows hidden by the filter; every row is visible while no criterion applies.
  bool rowHidden(long row) const;

 private:
  // The store behind the sheet: platform/sheet/cell_store.h.
  friend CellStore& cellStore(Worksheet& sheet);
  friend const CellStore& cellStore(const Worksheet& sheet);

  Workbook* book_;
  std::unique_ptr<CellStore> store_;
};

// A workbook: its worksheets in tab order (chart sheets not counted) and its file.
class Workbook {
 public:
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A new workbook with empty worksheets and no file.
  static std::unique_ptr<Workbook> blank(int worksheetCount);
  // Reads an .xlsx or .xlsm file; a file that cannot be read whole fails.
  static std::unique_ptr<Workbook> load(const std::filesystem::path& file);
  // Reads the bytes of an .xlsx or .xlsm file; `name` is what failures call it.
  static std::unique_ptr<Workbook> loadBytes(std::string bytes, const std::string& name);
  // Reads `file` as `load` does, having first offered each recovery copy of it that a program
  // which no longer runs left, newest first (a copy whose program runs on another computer is
  // asked about as such). Asked Yes, the workbook is that copy, unsaved, written to `file` at
  // the end unless the file changed since the copy was taken; No, the copy is kept beside the
  // file as "<stem> (Zendavo recovery YYYY-MM-DD HH.MM)<ext>" (or in the recovery folder where
  // the file's folder cannot be written), and `tell` names it. A copy that cannot be used (no
  // plain file, empty, damaged, no workbook) is never offered: it is set aside in the recovery
  // folder ("<stem> (Zendavo unusable recovery ...)<ext>"), or removed where it holds nothing,
  // and `tell` says so. On the way, what ended programs left of no use in the recovery folder
  // goes.
  static std::unique_ptr<Workbook> loadRecovering(
      const std::filesystem::path& file, const std::function<void(const std::string&)>& tell,
      const std::function<bool(const std::string&)>& ask);
  // A workbook described by a `.cells` fixture text or file.
  static std::unique_ptr<Workbook> fromCells(std::string_view text);
  static std::unique_ptr<Workbook> fromCellsFile(const std::filesystem::path& file);

  // Writes to `file` (atomically) and makes it the workbook's file.
  void saveAs(const std::filesystem::path& file);
  // Writes to a new file under the first name that `nameFor` gives that no file has, and
  // makes it the workbook's file; the file written.
  std::filesystem::path saveAsNew(const std::function<std::filesystem::path(int)>& nameFor);
  // The same for changes that could not be saved to the workbook's own file: the next start on
  // that file offers the new file as it offers a recovery copy.
  RecoveryFile saveAsRecovery(const std::function<std::filesystem::path(int)>& nameFor);
  // Writes back to the workbook's own file. Where that file is no longer the one read (it
  // was replaced or rewritten since) or it is kept as it is (keepFileAsItIs), it is left as
  // it is and the workbook goes beside it as "<stem> (Zendavo YYYY-MM-DD HH.MM)<ext>": then
  // what happened, naming both files. Where the file has other names, that they still hold
  // the version before the save; otherwise nothing.
  std::string save();
  // Holds the workbook's file for this process while the workbook is open.
  void hold(std::unique_ptr<WorkbookLock> lock);
  // The file may not be written back (another program holds it, no lock or private copy of it
  // could be made): `why` says so after "The workbook FILE " ("is in use by Ann"). The next
  // save goes beside it.
  void keepFileAsItIs(std::string why);
  // Why the file is kept as it is; empty where it is not.
  const std::string& keptAsItIs() const { return keptAsItIs_; }
  // Something was written or cleared since the last save.
  bool changed() const;
  // Copies the workbook into the user's recovery folder when it has a file and changed since
  // its last copy: the workbook as it stands is written on a thread of its own, and the call
  // returns at once. While a copy is being written, the next waits for it; a copy that failed
  // fails at the next call. The copy replaces the last one atomically; a save, or
  // `dropRecoveryCopy`, removes it.
  void keepRecoveryCopy();
  // Waits for the recovery copy being written, if any; one that failed fails here.
  void finishRecoveryCopy();
  bool writingRecoveryCopy() const;
  // The recovery copy goes: the changes were saved, or the engineer gave them up.
  void dropRecoveryCopy();

  int worksheetCount() const { return static_cast<int>(worksheets_.size()); }
  // 1-based, chart sheets not counted.
  Worksheet& worksheet(int position);
  // The file it was read from or last saved to; empty for a new workbook.
  const std::filesystem::path& file() const { return path_; }

 private:
  explicit Workbook(std::unique_ptr<WorkbookFile> file);
  friend struct WorkbookFile;
  // Reads the workbook of the file open on `fd`; `name` is what failures call it.
  static std::unique_ptr<Workbook> loadOpened(int fd, const std::string& name);
  // The worksheets' cells, by position.
  std::vector<const CellStore*> cells() const;
  // The workbook as it stands, to be written while it goes on changing.
  std::unique_ptr<WorkbookState> state() const;

  // Why the file may not be overwritten now; empty when it may.
  std::string notToBeOverwritten() const;
  // Reads what the package holds from here on: the file as it is now, kept aside.
  void readFrom(const std::filesystem::path& file);
  // The file as the snapshot read it; without a private copy, it is kept as it is.
  void noteRead(const FileSnapshot& snapshot);
  // Writes the package as `file` by `put` (saveFile or saveNewFile); the file written.
  SavedFile write(
      const std::filesystem::path& file,
      const std::function<SavedFile(const std::function<void(std::ostream&)>&, SaveRules&)>& put);
  // Writes over `file`, keeping the file from before the run's first overwrite as its backup.
  SavedFile saveTo(const std::filesystem::path& file);

  std::unique_ptr<WorkbookFile> file_;
  std::vector<std::unique_ptr<Worksheet>> worksheets_;
  std::filesystem::path path_;
  FileIdentity read_;  // the file as it was read or last written
  std::unique_ptr<WorkbookLock> lock_;
  std::string keptAsItIs_;
  std::unique_ptr<RecoveryCopy> recovery_;
  bool recovered_ = false;  // read from a recovery copy and not saved since
};

// The spreadsheet application, living in this process.
class Application {
 public:
  // The running instance, or nullptr when none runs.
  static Application* running();
  // Starts a new invisible instance, which becomes the running one.
  static Application& start();
  // Puts a workbook in place as the active workbook of a running, visible instance.
  static Application& install(std::unique_ptr<Workbook> workbook);
  // As the user opens a workbook file before starting the program: a running, visible
  // instance with it open and active, written back to that file at the end. A file that
  // cannot be read as an .xlsx or .xlsm workbook fails.
  static Application& openedByTheUser(const std::filesystem::path& file);
  // No instance runs any more; their workbooks and the clipboard are dropped unsaved, and
  // what the host told once a run may be told again.
  static void reset();
  // At the end of the program: writes every changed workbook that has a file back to it.
  // A save that fails goes to `failed` where one is given; otherwise the failures fail
  // together once every workbook was tried.
  static void saveChangedWorkbooks(const FailedSaveHandler& failed = {});
  // While the program idles: each workbook's recovery copy, as Workbook::keepRecoveryCopy
  // keeps it. The copies that cannot be written fail together once every workbook was tried.
  static void keepRecoveryCopies();

  // Opens a file, or activates it when already open; a name with one leading
  // backslash resolves against the drive root: "/" or the folder in ZENDAVO_DRIVE_ROOT.
  Workbook& open(std::string_view fileName);
  Workbook& activeWorkbook();
  // The active workbook, or nullptr when none is open.
  const Workbook* activeWorkbookIfAny() const { return active_; }
  // Worksheets(position) of the active workbook.
  Worksheet& worksheet(int position);
  bool visible() const { return visible_; }

  explicit Application(bool visible) : visible_(visible) {}

 private:
  bool visible_;
  std::vector<std::unique_ptr<Workbook>> workbooks_;
  Workbook* active_ = nullptr;
};

// How the host speaks to the engineer about the files it holds: a notice, and a question
// answered Yes (true) or No. Without one, notices go to the standard error and every
// question is answered No.
struct Speaker {
  std::function<void(std::string_view)> tell;
  std::function<bool(std::string_view)> ask;
};
void setSpeaker(Speaker speaker);

// The stand-in's start-up, before the program's first window: when the environment variable
// ZENDAVO_WORKBOOK names a workbook file, the application runs with it open, as the user
// opened it (Application::openedByTheUser); otherwise none runs.
void startUp();

}  // namespace platform::sheet
