// Which addresses may leave the window: the same rule the desktop opener applies.

// One of the schemes, then one word character (any script) and at least one more character.
const openPattern = /^(mailto:|tel:|https?:\/\/)[\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}]./u;
// Desktop handlers split or cut addresses at these, so the address they act on would not be the one checked.
const controlOrBlank = /[\p{Cc}\p{Z}]/u;

export const openRefusedText =
  'refused to open the address: only http://, https://, mailto: and tel: addresses are opened';

export function matchesOpenPattern(address: string): boolean {
  return openPattern.test(address) && !controlOrBlank.test(address);
}

/** True for an absolute http(s) address; the only kind a whole page may be sent to. */
export function isWebAddress(address: string): boolean {
  try {
    const url = new URL(address);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}
