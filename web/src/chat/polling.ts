// How often the chat views poll the service; their keys, fetchers and freshness come from the factories.
export const chatPollMs = 5_000;
export const chatListPollMs = 20_000;
