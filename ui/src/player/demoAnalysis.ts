/** The demo song's ready-made lyric analysis (Japanese explained in Traditional Chinese). */

export interface DemoAnalysisToken {
  s: number;
  e: number;
  t: string;
  k: string;
  r?: string;
  pos?: string;
  g?: string;
  lm?: string;
  lr?: string;
}

export interface DemoAnalysisSpan {
  k: 'g' | 'f';
  a: number;
  b: number;
  label: string;
  g: string;
  n?: string;
}

export interface DemoAnalysisLine {
  text: string;
  tokens: DemoAnalysisToken[];
  spans: DemoAnalysisSpan[];
  tr: string;
  ro: string;
}

export interface DemoAnalysisDocument {
  v: 1;
  lang: string;
  gloss: string;
  lines: DemoAnalysisLine[];
}

// s, e, t, k, r, pos, g, lm, lr — an empty string leaves the field out.
type Row = [number, number, string, string, string?, string?, string?, string?, string?];

function tokens(rows: Row[]): DemoAnalysisToken[] {
  return rows.map(([s, e, t, k, r, pos, g, lm, lr]) => {
    const token: DemoAnalysisToken = { s, e, t, k };
    if (r) token.r = r;
    if (pos) token.pos = pos;
    if (g) token.g = g;
    if (lm) token.lm = lm;
    if (lr) token.lr = lr;
    return token;
  });
}

const BLANK = ' ';

const lines: DemoAnalysisLine[] = [
  {
    text: '目覚ましが鳴っても まだ夢の続き',
    tokens: tokens([
      [0, 4, '目覚まし', 'w', 'めざまし', '名詞', '鬧鐘', '', 'めざまし'],
      [4, 5, 'が', 'p', '', '助詞', '主語標記'],
      [5, 8, '鳴って', 'w', '', '動詞・て形', '發出聲響（正在）', '鳴る', 'なる'],
      [8, 9, 'も', 'p', '', '助詞', '即使、即便'],
      [9, 10, BLANK, 's'],
      [10, 12, 'まだ', 'w', '', '副詞', '還、仍然'],
      [12, 13, '夢', 'w', 'ゆめ', '名詞', '夢境', '', 'ゆめ'],
      [13, 14, 'の', 'p', '', '助詞', '的（連接）'],
      [14, 16, '続き', 'w', 'つづき', '名詞', '後續、繼續的部分', '続く', 'つづく'],
    ]),
    spans: [{ k: 'g', a: 2, b: 3, label: '〜て（も）', g: '讓步或假定', n: '動詞的て形＋も，表示「即使…也…」' }],
    tr: '即使鬧鐘響了，夢境還沒結束',
    ro: 'Mezamashi ga natte mo mada yume no tsuzuki',
  },
  {
    text: '焼きたてのパンに 君の名前を書いた',
    tokens: tokens([
      [0, 4, '焼きたて', 'w', 'やきたて', '名詞', '剛出爐（的）', '焼く', 'やく'],
      [4, 5, 'の', 'p', '', '助詞', '的（連接）'],
      [5, 7, 'パン', 'w', '', '名詞', '麵包'],
      [7, 8, 'に', 'p', '', '助詞', '在⋯上（表示位置）'],
      [8, 9, BLANK, 's'],
      [9, 10, '君', 'w', 'きみ', '名詞', '你（親暱）', '', 'きみ'],
      [10, 11, 'の', 'p', '', '助詞', '的（屬格）'],
      [11, 13, '名前', 'w', 'なまえ', '名詞', '名字', '', 'なまえ'],
      [13, 14, 'を', 'p', '', '助詞', '賓語標記'],
      [14, 17, '書いた', 'w', '', '動詞・た形', '寫了', '書く', 'かく'],
    ]),
    spans: [{ k: 'f', a: 0, b: 2, label: '焼きたてのパン', g: '剛出爐的麵包', n: '常見的名詞片語，描述食物狀態' }],
    tr: '在剛出爐的麵包上寫下了你的名字',
    ro: 'Yakitake no pan ni kimi no namae o kaita',
  },
  {
    text: '言葉にできないまま 窓を開ける',
    tokens: tokens([
      [0, 2, '言葉', 'w', 'ことば', '名詞', '話語、言詞', '', 'ことば'],
      [2, 3, 'に', 'p', '', '助詞', '對象、朝向'],
      [3, 7, 'できない', 'w', '', '動詞・ない形', '無法說成（做不到）', 'できる', 'できる'],
      [7, 9, 'まま', 'w', '', '名詞・形式名詞', '保持原狀、仍然這樣', '', 'まま'],
      [9, 10, BLANK, 's'],
      [10, 11, '窓', 'w', 'まど', '名詞', '窗戶', '', 'まど'],
      [11, 12, 'を', 'p', '', '助詞', '賓語標記'],
      [12, 15, '開ける', 'w', 'あける', '動詞・辞書形', '打開（窗）', '', 'あける'],
    ]),
    spans: [{ k: 'g', a: 2, b: 3, label: '〜ないまま', g: '保持未變化的狀態', n: '表示某事未發生，狀態仍然維持' }],
    tr: '還沒能說出口，就打開窗戶',
    ro: 'Kotoba ni dekinai mama mado o akeru',
  },
  {
    text: '「おはよう」だけで 世界が少し変わる',
    tokens: tokens([
      [0, 1, '「', 'x', '', '記号', '引號開始'],
      [1, 5, 'おはよう', 'w', '', '感動詞', '早安'],
      [5, 6, '」', 'x', '', '記号', '引號結束'],
      [6, 8, 'だけ', 'p', '', '助詞', '僅、只是'],
      [8, 9, 'で', 'p', '', '助詞', '用⋯就（表示手段或原因）'],
      [9, 10, BLANK, 's'],
      [10, 12, '世界', 'w', 'せかい', '名詞', '世界', '', 'せかい'],
      [12, 13, 'が', 'p', '', '助詞', '主語標記'],
      [13, 15, '少し', 'w', 'すこし', '副詞', '一點、稍微', '', 'すこし'],
      [15, 18, '変わる', 'w', 'かわる', '動詞・辞書形', '改變', '', 'かわる'],
    ]),
    spans: [{ k: 'f', a: 1, b: 4, label: '「おはよう」だけで', g: '只靠一句早安就能…', n: '表示靠很小的行為帶來影響' }],
    tr: '只是一句「早安」，世界就稍微改變了',
    ro: '「Ohayou」 dake de sekai ga sukoshi kawaru',
  },
  {
    text: '忘れたくないから 何度も繰り返す',
    tokens: tokens([
      [0, 6, '忘れたくない', 'w', 'わすれたくない', '動詞・たい形（否定）', '不想忘記', '忘れる', 'わすれる'],
      [6, 8, 'から', 'p', '', '助詞', '因為（表示理由）'],
      [8, 9, BLANK, 's'],
      [9, 12, '何度も', 'w', 'なんども', '副詞', '再三、很多次'],
      [12, 16, '繰り返す', 'w', 'くりかえす', '動詞', '反覆做', '', 'くりかえす'],
    ]),
    spans: [{ k: 'g', a: 0, b: 1, label: '〜たいから', g: '表理由（因為想要⋯）', n: '「想做⋯」的願望＋から，說明理由' }],
    tr: '因為不想忘，所以一再重複',
    ro: 'Wasuretakunai kara nando mo kurikaesu',
  },
  {
    text: '覚えたての歌を 君と歌いたい',
    tokens: tokens([
      [0, 4, '覚えたて', 'w', 'おぼえたて', '形容詞的（剛剛學會）', '剛學會的', '覚える', 'おぼえる'],
      [4, 5, 'の', 'p', '', '助詞', '的（連接名詞）'],
      [5, 6, '歌', 'w', 'うた', '名詞', '歌'],
      [6, 7, 'を', 'p', '', '助詞', '受格標記（把⋯當作對象）'],
      [7, 8, BLANK, 's'],
      [8, 9, '君', 'w', 'きみ', '名詞', '你'],
      [9, 10, 'と', 'p', '', '助詞', '與（一起）'],
      [10, 14, '歌いたい', 'w', '', '動詞・たい形', '想唱', '歌う', 'うたう'],
    ]),
    spans: [{ k: 'f', a: 0, b: 2, label: '覚えたての', g: '剛學會的⋯', n: '表示剛剛學會、還新鮮的狀態' }],
    tr: '剛學會的歌 想和你一起唱',
    ro: 'Oboetate no uta o kimi to utaitai',
  },
  {
    text: 'トーストが冷めるまでに',
    tokens: tokens([
      [0, 4, 'トースト', 'w', '', '名詞', '吐司'],
      [4, 5, 'が', 'p', '', '助詞', '主語標記'],
      [5, 8, '冷める', 'w', 'さめる', '動詞', '變涼、冷掉', '', 'さめる'],
      [8, 11, 'までに', 'p', '', '助詞', '在⋯之前（為止）'],
    ]),
    spans: [{ k: 'g', a: 2, b: 3, label: '〜までに', g: '表示截止時點', n: '「在⋯之前完成／發生」' }],
    tr: '在吐司變涼之前',
    ro: 'Tōsuto ga sameru made ni',
  },
  {
    text: 'もう一度 ここで 会おう',
    tokens: tokens([
      [0, 4, 'もう一度', 'w', 'もういちど', '副詞', '再一次', '', 'もういちど'],
      [4, 5, BLANK, 's'],
      [5, 7, 'ここ', 'w', '', '名詞', '這裡'],
      [7, 8, 'で', 'p', '', '助詞', '在⋯（地點）'],
      [8, 9, BLANK, 's'],
      [9, 12, '会おう', 'w', '', '動詞・意向形', '見面吧（提議）', '会う', 'あう'],
    ]),
    spans: [{ k: 'g', a: 5, b: 5, label: '意向形（〜おう）', g: '表提議或意志', n: '像「我們⋯吧」的說法' }],
    tr: '再一次在這裡見面吧',
    ro: 'Mō ichido koko de aō',
  },
];

/** The built-in analysis document of the demo lyrics. */
export const DEMO_ANALYSIS: DemoAnalysisDocument = { v: 1, lang: 'ja', gloss: 'zh-TW', lines };

/** Content key of exactly that request (song language "ja", explanation "zh-TW", the eight line texts). */
export const DEMO_ANALYSIS_KEY = '29ab30e15acc0cb67125b7e33b091b46cfa60d3b03c611ff55f9118bc05f329c';
