#pragma once

// The user's own comments on curves, kept across sessions in a text file of one comment per line (the local code
// page, empty lines ignored). The list reads the file when it is made and writes every comment back when it goes,
// replacing the file in one step so that a failed write keeps the comments the file had.

#include <filesystem>
#include <set>
#include <string>

class VCurveCommentList
{
public:
    // Every line of the file is a comment, whatever its length. A missing file gives an empty list; so does a file
    // that cannot be read to its end, told in the log and left as it is.
    explicit VCurveCommentList(std::filesystem::path file);
    // Writes the comments back, unless the file was not read; a failure is not reported and loses only what was
    // added since.
    ~VCurveCommentList();
    VCurveCommentList(const VCurveCommentList&) = delete;
    VCurveCommentList& operator=(const VCurveCommentList&) = delete;

    // The ".curve_comments" file of the user's config folder.
    static std::filesystem::path DefaultFile();

    // Byte order of the stored texts.
    const std::set<std::string>& GetComments() const { return comments; }
    bool IsEmpty() const { return comments.empty(); }
    // A text there already is not added twice.
    void Add(const std::wstring& comment);

private:
    std::filesystem::path file;
    std::set<std::string> comments;
    bool unread = false;
};
