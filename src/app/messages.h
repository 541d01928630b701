// Every message the tool can show, with its caption and icon.
// Texts are Shift-JIS (code page 932) bytes; the readable text stands beside.
#pragma once

#include <array>

#include "platform/platform.h"

namespace zt8::messages {

// The run finished: both reports were written.
inline constexpr Message kDone{
    "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD",  // 終了しました
    "\x8F\x49\x97\xB9",  // 終了
    MessageIcon::None, true};

// The file choice was cancelled or failed.
inline constexpr Message kNoFileChosen{
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",  // ファイルを指定してください
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1",  // ファイルが指定されていません
    MessageIcon::Error, false};

// The ROM file is missing, not writable or in use.
inline constexpr Message kOpenFailed{
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",  // ファイルがオープンできません
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xCC\x8E\xB8\x94\x73",  // ファイルオープンの失敗
    MessageIcon::Error, false};

// The ROM file has none of the accepted sizes.
inline constexpr Message kWrongSize{
    "ZT8(SFC)\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1",  // ZT8(SFC)のファイルではありません
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x83\x54\x83\x43\x83\x59\x82\xCC\x95\x73\x90\xB3",  // ファイルサイズの不正
    MessageIcon::None, false};

// A record names a fixed string beyond the last one.
inline constexpr Message kNoSuchFixedString{
    "\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x8C\xC5\x92\xE8\x95\xB6\x8E\x9A\x97\xF1\x82\xCD\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2",  // 指定された固定文字列は存在しない
    "\x83\x47\x83\x89\x81\x5B",  // エラー
    MessageIcon::Error, false};

// The fixed-string table could not be read, or ends before the string.
inline constexpr Message kFixedStringReadFailed{
    "\x8C\xC5\x92\xE8\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",  // 固定文字列の読み込みに失敗
    "\x83\x47\x83\x89\x81\x5B",  // エラー
    MessageIcon::Error, false};

// A monster record could not be read.
inline constexpr Message kMonsterReadFailed{
    "\x83\x82\x83\x93\x83\x58\x83\x5E\x81\x5B\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",  // モンスターデータの読み込みに失敗
    "\x83\x47\x83\x89\x81\x5B",  // エラー
    MessageIcon::Error, false};

// An item record could not be read.
inline constexpr Message kItemReadFailed{
    "\x83\x41\x83\x43\x83\x65\x83\x80\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",  // アイテムデータの読み込みに失敗
    "\x83\x47\x83\x89\x81\x5B",  // エラー
    MessageIcon::Error, false};

// MonsterData.txt could not be created.
inline constexpr Message kMonsterReportNotCreated{
    "MonsterData.txt\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",  // MonsterData.txtが作成できません
    "\x83\x47\x83\x89\x81\x5B",  // エラー
    MessageIcon::Error, false};

// ItemData.txt could not be created.
inline constexpr Message kItemReportNotCreated{
    "ItemData.txt\x82\xAA\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",  // ItemData.txtが作成できません
    "\x83\x47\x83\x89\x81\x5B",  // エラー
    MessageIcon::Error, false};

// Writing MonsterData.txt failed.
inline constexpr Message kMonsterReportWriteFailed{
    "MonsterData.txt\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",  // MonsterData.txtの書き込みに失敗
    "\x83\x47\x83\x89\x81\x5B",  // エラー
    MessageIcon::Error, false};

// Writing ItemData.txt failed.
inline constexpr Message kItemReportWriteFailed{
    "ItemData.txt\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73",  // ItemData.txtの書き込みに失敗
    "\x83\x47\x83\x89\x81\x5B",  // エラー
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
};

}  // namespace zt8::messages
