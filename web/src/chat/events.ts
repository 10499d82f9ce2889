// Window events the chat views listen to (raised by the shell's page-wide keys).
export const focusChatSearchEvent = 'varnu:native-focus-chat-search';
