// Every message the tool can show, with its caption and icon.
// Texts are Shift-JIS (code page 932) bytes, with the readable text beside
// them; the same texts follow in UTF-8.
#pragma once

#include <array>

#include "io/message.h"

namespace zt8::messages {

// The run finished: both reports were written.
inline constexpr Message kDone{
    // 終了しました
    "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD",
    // 終了
    "\x8F\x49\x97\xB9", "終了しました", "終了", MessageIcon::None, true};

// The file choice was cancelled or failed.
inline constexpr Message kNoFileChosen{
    // ファイルを指定してください
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
    // ファイルが指定されていません
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA"
    "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1",
    "ファイルを指定してください", "ファイルが指定されていません",
    MessageIcon::Error, false};

// The ROM file is missing, not writable or in use.
inline constexpr Message kOpenFailed{
    // ファイルがオープンできません
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
    // ファイルオープンの失敗
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xCC"
    "\x8E\xB8\x94\x73",
    "ファイルがオープンできません", "ファイルオープンの失敗",
    MessageIcon::Error, false};

// The ROM file has none of the accepted sizes.
inline constexpr Message kWrongSize{
    // ZT8(SFC)のファイルではありません
    "ZT8(SFC)"
    "\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB9\x82\xF1",
    // ファイルサイズの不正
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x83\x54\x83\x43\x83\x59\x82\xCC\x95\x73"
    "\x90\xB3",
    "ZT8(SFC)のファイルではありません", "ファイルサイズの不正",
    MessageIcon::None, false};

// A record names a fixed string beyond the last one.
inline constexpr Message kNoSuchFixedString{
    // 指定された固定文字列は存在しない
    "\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x8C\xC5\x92\xE8\x95\xB6\x8E\x9A"
    "\x97\xF1\x82\xCD\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "指定された固定文字列は存在しない", "エラー",
    MessageIcon::Error, false};

// The fixed-string table could not be read, or ends before the string.
inline constexpr Message kFixedStringReadFailed{
    // 固定文字列の読み込みに失敗
    "\x8C\xC5\x92\xE8\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x93\xC7\x82\xDD\x8D\x9E"
    "\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "固定文字列の読み込みに失敗", "エラー",
    MessageIcon::Error, false};

// A monster record could not be read.
inline constexpr Message kMonsterReadFailed{
    // モンスターデータの読み込みに失敗
    "\x83\x82\x83\x93\x83\x58\x83\x5E\x81\x5B\x83\x66\x81\x5B\x83\x5E\x82\xCC"
    "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "モンスターデータの読み込みに失敗", "エラー",
    MessageIcon::Error, false};

// An item record could not be read.
inline constexpr Message kItemReadFailed{
    // アイテムデータの読み込みに失敗
    "\x83\x41\x83\x43\x83\x65\x83\x80\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\xC7"
    "\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "アイテムデータの読み込みに失敗", "エラー",
    MessageIcon::Error, false};

// MonsterData.txt could not be created.
inline constexpr Message kMonsterReportNotCreated{
    // MonsterData.txtが作成できません
    "MonsterData."
    "txt\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "MonsterData.txtが作成できません", "エラー",
    MessageIcon::Error, false};

// ItemData.txt could not be created.
inline constexpr Message kItemReportNotCreated{
    // ItemData.txtが作成できません
    "ItemData."
    "txt\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "ItemData.txtが作成できません", "エラー",
    MessageIcon::Error, false};

// Writing MonsterData.txt failed.
inline constexpr Message kMonsterReportWriteFailed{
    // MonsterData.txtの書き込みに失敗
    "MonsterData."
    "txt\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "MonsterData.txtの書き込みに失敗", "エラー",
    MessageIcon::Error, false};

// Writing ItemData.txt failed.
inline constexpr Message kItemReportWriteFailed{
    // ItemData.txtの書き込みに失敗
    "ItemData."
    "txt\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "ItemData.txtの書き込みに失敗", "エラー",
    MessageIcon::Error, false};

// MonsterData.csv could not be created.
inline constexpr Message kMonsterCsvNotCreated{
    // MonsterData.csvが作成できません
    "MonsterData."
    "csv\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "MonsterData.csvが作成できません", "エラー",
    MessageIcon::Error, false};

// Writing MonsterData.csv failed.
inline constexpr Message kMonsterCsvWriteFailed{
    // MonsterData.csvの書き込みに失敗
    "MonsterData."
    "csv\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "MonsterData.csvの書き込みに失敗", "エラー",
    MessageIcon::Error, false};

// ItemData.csv could not be created.
inline constexpr Message kItemCsvNotCreated{
    // ItemData.csvが作成できません
    "ItemData."
    "csv\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "ItemData.csvが作成できません", "エラー",
    MessageIcon::Error, false};

// Writing ItemData.csv failed.
inline constexpr Message kItemCsvWriteFailed{
    // ItemData.csvの書き込みに失敗
    "ItemData."
    "csv\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "ItemData.csvの書き込みに失敗", "エラー",
    MessageIcon::Error, false};

// MonsterData.json could not be created.
inline constexpr Message kMonsterJsonNotCreated{
    // MonsterData.jsonが作成できません
    "MonsterData."
    "json\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "MonsterData.jsonが作成できません", "エラー",
    MessageIcon::Error, false};

// Writing MonsterData.json failed.
inline constexpr Message kMonsterJsonWriteFailed{
    // MonsterData.jsonの書き込みに失敗
    "MonsterData."
    "json\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "MonsterData.jsonの書き込みに失敗", "エラー",
    MessageIcon::Error, false};

// ItemData.json could not be created.
inline constexpr Message kItemJsonNotCreated{
    // ItemData.jsonが作成できません
    "ItemData."
    "json\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "ItemData.jsonが作成できません", "エラー",
    MessageIcon::Error, false};

// Writing ItemData.json failed.
inline constexpr Message kItemJsonWriteFailed{
    // ItemData.jsonの書き込みに失敗
    "ItemData."
    "json\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "ItemData.jsonの書き込みに失敗", "エラー",
    MessageIcon::Error, false};

// ZT8Data.html could not be created.
inline constexpr Message kHtmlNotCreated{
    // ZT8Data.htmlが作成できません
    "ZT8Data."
    "html\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "ZT8Data.htmlが作成できません", "エラー",
    MessageIcon::Error, false};

// Writing ZT8Data.html failed.
inline constexpr Message kHtmlWriteFailed{
    // ZT8Data.htmlの書き込みに失敗
    "ZT8Data."
    "html\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",
    // エラー
    "\x83\x47\x83\x89\x81\x5B", "ZT8Data.htmlの書き込みに失敗", "エラー",
    MessageIcon::Error, false};

inline constexpr std::array kAll{
    &kDone,
    &kNoFileChosen,
    &kOpenFailed,
    &kWrongSize,
    &kNoSuchFixedString,
    &kFixedStringReadFailed,
    &kMonsterReadFailed,
    &kItemReadFailed,
    &kMonsterReportNotCreated,
    &kItemReportNotCreated,
    &kMonsterReportWriteFailed,
    &kItemReportWriteFailed,
    &kMonsterCsvNotCreated,
    &kMonsterCsvWriteFailed,
    &kItemCsvNotCreated,
    &kItemCsvWriteFailed,
    &kMonsterJsonNotCreated,
    &kMonsterJsonWriteFailed,
    &kItemJsonNotCreated,
    &kItemJsonWriteFailed,
    &kHtmlNotCreated,
    &kHtmlWriteFailed,
};

}  // namespace zt8::messages
