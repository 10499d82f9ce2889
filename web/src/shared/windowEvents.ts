// Window events one part of the page raises for another (named once here, so a sender and its
// listener cannot drift apart). The shell's page-wide keys raise them; the views they name listen.

/** Ctrl/Cmd+K: the chat list's search field takes the focus. */
export const focusChatSearchEvent = 'varnu:native-focus-chat-search';

/** Ctrl/Cmd with 1, L or N: the composer's text field takes the focus. */
export const focusComposerEvent = 'varnu:native-focus-composer';
