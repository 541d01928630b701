// The style sheet of the pages the tool writes (the data page and the
// comparison page), so that they look alike: colours for light and dark
// screens, the cards, the sticky table heads and the grade colours.
#pragma once

#include <string_view>

namespace zt8::exports {

// Rules take their colours from the variables in :root, and the dark block only redefines those,
// so a new colour needs a value in both. Stacking matters when a table scrolls: name cells have
// z-index 1, the head 2 and the head's name cell 3, which keeps that corner above both. Sticky
// cells need the opaque backgrounds set here, or the rows beneath would show through. The plain td
// background comes after the stripe and hover rules but is less specific, so they still win.
// .tools[hidden] is needed because display: flex would otherwise override the hidden attribute.
// The text must not contain a closing parenthesis followed by a double quote, which ends the raw
// string.
inline constexpr std::string_view PageStyle = R"(:root {
  color-scheme: light dark;
  --text: #1d2330; --muted: #5b6475; --back: #f4f5f8; --card: #ffffff;
  --line: #dde1e8; --head: #e9ecf3; --stripe: #f8f9fc; --hover: #fff6d9;
  --accent: #2f5fb3; --g0: #b42318; --g1: #a15c00; --g2: #1f7a3a; --g3: #1d4ed8;
}
@media (prefers-color-scheme: dark) {
  :root {
    --text: #e6e9ef; --muted: #a3abba; --back: #14171d; --card: #1c2028;
    --line: #323846; --head: #262b36; --stripe: #20242d; --hover: #3a3420;
    --accent: #8fb4ff; --g0: #ff8a80; --g1: #ffc266; --g2: #7ddc9a; --g3: #8fb4ff;
  }
}
* { box-sizing: border-box; }
body {
  margin: 0; background: var(--back); color: var(--text);
  font: 15px/1.5 system-ui, -apple-system, "Segoe UI", "Hiragino Sans",
    "Noto Sans CJK JP", "Yu Gothic UI", Meiryo, sans-serif;
}
header.page { padding: 20px 16px 8px; max-width: 1400px; margin: 0 auto; }
header.page h1 { margin: 0 0 4px; font-size: 1.6rem; letter-spacing: .02em; }
header.page p { margin: 0; color: var(--muted); }
nav.jump { margin-top: 10px; display: flex; gap: 8px; flex-wrap: wrap; }
nav.jump a {
  color: var(--accent); text-decoration: none; border: 1px solid var(--line);
  background: var(--card); border-radius: 999px; padding: 2px 12px;
}
main { max-width: 1400px; margin: 0 auto; padding: 0 16px 24px; }
section {
  background: var(--card); border: 1px solid var(--line); border-radius: 10px;
  margin: 16px 0; padding: 14px 14px 10px;
}
section h2 { margin: 0 0 8px; font-size: 1.25rem; display: flex;
  align-items: baseline; gap: 10px; flex-wrap: wrap; }
.count { font-size: .9rem; font-weight: normal; color: var(--muted); }
.tools { display: flex; align-items: center; gap: 8px; margin: 0 0 10px;
  flex-wrap: wrap; }
.tools input {
  font: inherit; padding: 4px 10px; min-width: 14em; max-width: 100%;
  border: 1px solid var(--line); border-radius: 6px; background: var(--back);
  color: var(--text);
}
.tools[hidden] { display: none; }
.hint { color: var(--muted); font-size: .85rem; }
.scroll { overflow: auto; max-height: 78vh; border: 1px solid var(--line);
  border-radius: 6px; }
table { border-collapse: separate; border-spacing: 0; font-size: .88rem;
  font-variant-numeric: tabular-nums; }
th, td { padding: 3px 8px; border-bottom: 1px solid var(--line);
  white-space: nowrap; }
td.n, thead th[data-type="number"] { text-align: right; }
thead th {
  position: sticky; top: 0; z-index: 2; background: var(--head);
  text-align: left; font-weight: 600; vertical-align: bottom;
  border-bottom: 2px solid var(--line);
}
thead th button {
  font: inherit; color: inherit; background: none; border: 0; padding: 0;
  cursor: pointer; text-align: inherit; white-space: nowrap;
}
thead th button:focus-visible { outline: 2px solid var(--accent);
  outline-offset: 2px; }
thead th[aria-sort="ascending"] button::after { content: " ▲"; color: var(--accent); }
thead th[aria-sort="descending"] button::after { content: " ▼"; color: var(--accent); }
tbody tr:nth-child(even) td { background: var(--stripe); }
tbody tr:hover td { background: var(--hover); }
td { background: var(--card); }
.name { position: sticky; left: 0; z-index: 1; font-weight: 600;
  border-right: 1px solid var(--line); }
thead th.name { z-index: 3; }
.g0 { color: var(--g0); } .g1 { color: var(--g1); }
.g2 { color: var(--g2); } .g3 { color: var(--g3); font-weight: 700; }
td.r { text-align: center; }
small { color: var(--muted); }
td:empty::after { content: "—"; color: var(--muted); }
footer { max-width: 1400px; margin: 0 auto; padding: 0 16px 24px;
  color: var(--muted); font-size: .85rem; }
@media (max-width: 600px) {
  header.page h1 { font-size: 1.3rem; }
  main { padding: 0 6px 16px; }
  section { padding: 10px 8px 6px; border-radius: 8px; }
  .scroll { max-height: 70vh; }
  .tools input { min-width: 0; flex: 1; }
}
)";

}  // namespace zt8::exports
