export type { LrcDocument, LrcLine, LrcWord } from './lrc';
export { hasLineTimestamps, parseLrc } from './lrc';
export { lyricsFileText } from './fileText';
export type { LyricsKind, LyricsOrigin, LyricsResult } from './result';
export { isLyricsResult } from './result';
export { cleanTitle, normaliseTitle, primaryArtist } from './titles';
export type { LrclibRecord, TrackQuery } from './pick';
export { pickBestRecord, toLyricsResult } from './pick';
export type { FetchLike, LrclibEndpoint } from './lrclib';
export { LrclibError, clientHeader, defaultEndpoint, lookupLyrics, requestUrl } from './lrclib';
export type { TextUnit } from './units';
export { splitUnits, syllableEstimate, textWeight } from './units';
export type { TimedLine, TimedSegment } from './timing';
export type { PartBox } from './fillTiming';
export { nextFillChange, partFill, wholePixelFill } from './fillTiming';
export {
  CURRENT_LINE_LEAD,
  SEEK_LEAD,
  buildTimedLines,
  displayTime,
  findCurrentLine,
  partProgress,
  partShares,
  seekTarget,
  segmentProgress,
} from './timing';
export type { AnalysisDocument, AnalysisLine, AnalysisSpan, AnalysisToken } from './analysis';
export { mergeAnalysis, normaliseLineText, tokenWeight } from './merge';
export type { SongLanguage } from './language';
export { SONG_LANGUAGES, detectSongLanguage, isSongLanguage } from './language';
export { songLanguageName } from './languageName';
export type { CacheEntry, KeyValueStorage } from './storedMaps';
export { IMPORTS_KEY, ImportsMap, LYRICS_CACHE_KEY, LYRICS_CACHE_LIMIT, LyricsCache } from './storedMaps';
export type { LanguageOverrides, LyricsDependencies, LyricsFailure, LyricsState, LyricsStatus } from './store';
export { createLyricsStore, defaultLyricsDependencies } from './store';
export type { ShownLyrics, ShownLyricsInputs } from './shown';
export { shownLyrics } from './shown';
export { lyricsStore, useLyricsStore } from './lyrics';
export { followSongLyrics } from './followSong';
export type { CandidateList, CandidateStatus, CandidatesDependencies, CandidatesState } from './candidates';
export {
  SEARCH_DEBOUNCE_MS,
  candidatesStore,
  createCandidatesStore,
  defaultCandidatesDependencies,
  followSongCandidates,
  useCandidates,
} from './candidates';
export { FREE_TEXT_LIMIT, SearchAnswers, fetchRecord, fieldSearch, freeTextSearch } from './lrclib';
export { PINS_KEY, PinsMap, chosenRecordKey } from './storedMaps';
export { candidatePreview, durationDifference } from './candidateText';
export type { LyricsCandidate, LyricsPick, LyricsSource } from './source';
export { LYRICS_SOURCES, candidateFromRecord, isLyricsPick, libraryPick, samePick } from './source';
export type { LocalCandidate, LocalLyrics, LocalProblem, LocalProblemReason } from './local';
export { LOCAL_PROBLEM_REASONS, localLyrics, parseLocalAnswer } from './local';
export { songFontFamily } from './songFonts';
export type { LimitedText } from './limits';
export { MAX_LYRIC_LINES, MAX_LYRICS_BYTES, limitLyricsText } from './limits';
export type { LyricsText, PreparedLyrics } from './prepare';
export { prepareLyrics } from './prepare';
export type { PrepareLyrics } from './offThread';
export { INLINE_PREPARE_CHARS, prepareOffThread, prepareSoonOrLater } from './offThread';
export { MAX_ANSWER_BYTES } from './lrclib';
export type { TapDraft, TapLine, TapWord, LrcTags } from './tapping';
export {
  FINE_NUDGE_S,
  NUDGE_S,
  PLAY_FROM_LEAD_S,
  UNDO_REPLAY_S,
  allStamped,
  draftFromLrc,
  draftFromPlain,
  lrcTime,
  plainText,
  tapTime,
  wordPieces,
  writeLrc,
} from './tapping';
export type { SyncPhase, SyncState, SyncDependencies } from './syncStore';
export { createSyncStore, defaultSyncDependencies, followSongTiming, syncStore, useSync } from './syncStore';
export type { StoredDraft, SyncStart } from './syncDrafts';
export { SYNC_DRAFTS_KEY, SyncDrafts } from './syncDrafts';
export { MADE_KEY } from './storedMaps';
export type { PowChallenge } from './proofOfWork';
export { PowCancelled, expectedTries, solveChallenge } from './proofOfWork';
export { solveOffThread } from './powOffThread';
export type { PublishDependencies, PublishFailure, PublishPhase, PublishRecord } from './publish';
export { CHALLENGE_FRESH_MS, PublishError, defaultPublishDependencies, publishLyrics, requestChallenge } from './publish';
export type { ShareState, ShareStatus } from './shareStore';
export { createShareStore, recordFor, shareStore, syncedForLibrary, useShare } from './shareStore';
