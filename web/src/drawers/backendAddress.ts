// What the settings drawer may commit as the service address: an absolute http or https address
// with a host, trimmed. Anything else is kept out of the store, since every change of the stored
// address re-runs the sign-in check and sends the bearer token to the host it names.

export function committableBackendUrl(text: string): string | null {
  const trimmed = text.trim();
  if (!/^https?:\/\//i.test(trimmed)) return null;
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return null;
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.hostname === '') return null;
  return trimmed;
}
